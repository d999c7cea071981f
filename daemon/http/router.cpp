#include "http/router.h"

#include "model/json.h"

namespace orvanta::daemon::http {

void set_error_answer(Answer& answer, int status, const std::string& message) {
  Json body = Json::object();
  body["error"] = message;
  answer.status = status;
  answer.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void Router::get(const std::string& pattern, Handler handler) { add("GET", pattern, std::move(handler)); }
void Router::post(const std::string& pattern, Handler handler) { add("POST", pattern, std::move(handler)); }
void Router::put(const std::string& pattern, Handler handler) { add("PUT", pattern, std::move(handler)); }
void Router::del(const std::string& pattern, Handler handler) { add("DELETE", pattern, std::move(handler)); }

void Router::add(std::string method, const std::string& pattern, Handler handler) {
  routes_.push_back(Route{std::move(method), std::regex(pattern), std::move(handler)});
}

bool Router::route(Request& request, Answer& answer) const {
  const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
  for (const auto& r : routes_) {
    if (r.method != method) continue;
    std::smatch found;
    if (!std::regex_match(request.path, found, r.pattern)) continue;
    request.matches.assign(found.begin(), found.end());
    r.handler(request, answer);
    return true;
  }
  return false;
}

Answer Router::answer(Request& request) const {
  Answer answer;
  try {
    if (!(pre_routing_ && pre_routing_(request, answer)) && !route(request, answer)) answer.status = 404;
  } catch (...) {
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
  if (answer.status >= 400 && error_handler_) error_handler_(request, answer);
  return answer;
}

Answer Router::refusal(const Request& request, int status, const std::string& message) const {
  Answer answer;
  set_error_answer(answer, status, message);
  if (refusal_headers_) refusal_headers_(request, answer);
  return answer;
}

}  // namespace orvanta::daemon::http
