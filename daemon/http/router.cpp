/*
 * Holds the routes and turns a Request into an Answer. answer_unless_later lets pre_routing_
 * decide first, then find picks the route and its handler runs, and error_handler_ sees the result
 * when its status is 400 or more. is_quick and is_long do the same lookup without running the
 * handler, so a caller can ask about the pace beforehand. refusal builds an answer without going
 * through any of this.
 */
#include "http/router.h"

#include "model/json.h"

namespace orvanta::daemon::http {

void set_error_answer(Answer& answer, int status, const std::string& message) {
  Json body = Json::object();
  body["error"] = message;
  answer.status = status;
  // Replacing broken UTF-8 matters because a message may quote what a client sent, as
  // refuse_request does with the origin; the strict setting would throw here.
  answer.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void Router::get(const std::string& pattern, Handler handler, Pace pace) { add("GET", pattern, std::move(handler), pace); }
void Router::get(const std::string& pattern, Handler handler, Pace pace, QuickWhen quick_when) {
  add("GET", pattern, std::move(handler), pace, std::move(quick_when));
}
void Router::post(const std::string& pattern, Handler handler, Pace pace) { add("POST", pattern, std::move(handler), pace); }
void Router::put(const std::string& pattern, Handler handler, Pace pace) { add("PUT", pattern, std::move(handler), pace); }
void Router::del(const std::string& pattern, Handler handler, Pace pace) { add("DELETE", pattern, std::move(handler), pace); }

void Router::add(std::string method, const std::string& pattern, Handler handler, Pace pace, QuickWhen quick_when) {
  Route r{std::move(method), std::nullopt, std::regex(pattern), std::move(handler), pace, std::move(quick_when)};
  // A pattern without regex characters is compared as plain text, which spares a regex match on
  // each lookup: "/status" is literal, "/items/(.+)" is not.
  if (pattern.find_first_of(".[]{}()*+?^$|\\") == std::string::npos) r.literal = pattern;
  routes_.push_back(std::move(r));
}

const Router::Route* Router::find(const Request& request, std::vector<std::string>* matches) const {
  // HEAD uses the GET routes; leaving out the body is up to answer_wire.
  const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
  // The first fitting route wins, so a narrow pattern must be added before a wider one that also
  // matches its paths.
  for (const auto& r : routes_) {
    if (r.method != method) continue;
    if (r.literal) {
      if (*r.literal != request.path) continue;
      // Gives handlers the same layout as a regex match, with the whole path at index 0.
      if (matches) matches->assign(1, request.path);
      return &r;
    }
    std::smatch found;
    if (!std::regex_match(request.path, found, r.pattern)) continue;
    if (matches) matches->assign(found.begin(), found.end());
    return &r;
  }
  return nullptr;
}

bool Router::route(Request& request, Answer& answer) const {
  const Route* r = find(request, &request.matches);
  if (!r) return false;
  r->handler(request, answer);
  return true;
}

bool Router::is_quick(const Request& request) const {
  // The check before routing runs for every path, so if it may block, no request counts as quick.
  if (pre_routing_ && pre_routing_pace_ == Pace::MayBlock) return false;
  const Route* r = find(request, nullptr);
  // An unknown path is quick, since its 404 runs no handler. quick_when is asked anew each time,
  // so the same route can change its pace.
  return !r || r->pace == Pace::Quick || (r->quick_when && r->quick_when());
}

bool Router::is_long(const Request& request) const {
  const Route* r = find(request, nullptr);
  return r && r->pace == Pace::Long;
}

std::optional<Answer> Router::answer_unless_later(Request& request) const {
  Answer answer;
  try {
    const Checked checked = pre_routing_ ? pre_routing_(request, answer) : Checked::Route;
    // Nothing has been answered yet, so the error handler is skipped too; the caller has to try
    // the request again.
    if (checked == Checked::Later) return std::nullopt;
    if (checked == Checked::Route && !route(request, answer)) answer.status = 404;
  } catch (...) {
    // Starts afresh, so headers or content set before the throw do not leak into the error. The
    // 500 is set first and stands if the handler leaves the status alone.
    answer = Answer{};
    answer.status = 500;
    if (exception_handler_) {
      try {
        exception_handler_(request, answer, std::current_exception());
      } catch (...) {
        set_error_answer(answer, 500, "The background service failed while answering.");
      }
    }
  }
  // Comes last so that it also sees the 404 and 500 set above, not only the errors of handlers.
  if (answer.status >= 400 && error_handler_) error_handler_(request, answer);
  return answer;
}

Answer Router::answer(Request& request) const {
  // For callers that cannot put a request off: a Later becomes a 503 that asks for a retry after
  // one second.
  if (auto answer = answer_unless_later(request)) return std::move(*answer);
  Answer busy = refusal(request, 503, "The background service is busy with this address's other requests. Try again in a moment.");
  busy.set_header("Retry-After", "1");
  return busy;
}

Answer Router::refusal(const Request& request, int status, const std::string& message) const {
  Answer answer;
  set_error_answer(answer, status, message);
  // Runs after the error content is in place, so it can add headers that depend on the request.
  if (refusal_headers_) refusal_headers_(request, answer);
  return answer;
}

}  // namespace orvanta::daemon::http
