#pragma once
// The route table: a method and a path pattern (a regular expression over the whole path) to a
// handler, a check that runs before routing, and the answers for unknown routes and failed handlers.
#include <exception>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "http/http_types.h"

namespace orvanta::daemon::http {

// How long answering may take. A quick answer comes from memory under short locks and is given on
// the connection's own thread, saving two hand-overs between threads; one that may block (a file
// written, a switcher waited for, a password checked) runs on a worker. One that waits for as long as
// something outside plays out (a move) runs on a thread of its own, so that it holds no worker.
enum class Pace { Quick,
                  MayBlock,
                  Long };

// What the check before routing made of a request.
enum class Checked { Route,     // it goes on to its route
                     Answered,  // the check answered it itself; the routes are skipped
                     Later };   // it could be told only by waiting for another request: ask again soon

class Router {
 public:
  using Handler = std::function<void(const Request&, Answer&)>;
  using PreRouting = std::function<Checked(const Request&, Answer&)>;
  // Gives an error answer (status 400 or more) its body.
  using ErrorHandler = std::function<void(const Request&, Answer&)>;
  using ExceptionHandler = std::function<void(const Request&, Answer&, std::exception_ptr)>;
  // Whether a route is quick right now: one that serves kept bytes is, unless they must be made first.
  using QuickWhen = std::function<bool()>;

  // HEAD requests are served by the GET route, without the body.
  void get(const std::string& pattern, Handler handler, Pace pace = Pace::MayBlock);
  // A route of `pace` that is quick whenever `quick_when` says so.
  void get(const std::string& pattern, Handler handler, Pace pace, QuickWhen quick_when);
  void post(const std::string& pattern, Handler handler, Pace pace = Pace::MayBlock);
  void put(const std::string& pattern, Handler handler, Pace pace = Pace::MayBlock);
  void del(const std::string& pattern, Handler handler, Pace pace = Pace::MayBlock);

  void set_pre_routing(PreRouting check, Pace pace = Pace::Quick) {
    pre_routing_ = std::move(check);
    pre_routing_pace_ = pace;
  }
  void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
  void set_exception_handler(ExceptionHandler handler) { exception_handler_ = std::move(handler); }
  void set_refusal_headers(Handler add_headers) { refusal_headers_ = std::move(add_headers); }

  // The whole answer to one request; never throws. `request.matches` is filled for the route. None
  // when the check before routing put it off: the caller asks again later, holding no thread meanwhile.
  std::optional<Answer> answer_unless_later(Request& request) const;
  // The same for a caller that cannot come back: a request put off is answered 503.
  Answer answer(Request& request) const;
  // An answer the listener gives without routing (a request too large, unreadable, ...): the
  // pre-routing check does not run; the refusal headers (CORS, say) are added.
  Answer refusal(const Request& request, int status, const std::string& message) const;

  // Whether the whole answer to `request` (the check before routing and its route) is quick; an
  // unknown route is.
  bool is_quick(const Request& request) const;
  // Whether its route waits for as long as something outside plays out.
  bool is_long(const Request& request) const;

 private:
  struct Route {
    std::string method;
    std::optional<std::string> literal;  // a pattern without regular-expression syntax, compared as text
    std::regex pattern;
    Handler handler;
    Pace pace = Pace::MayBlock;
    QuickWhen quick_when;
  };
  void add(std::string method, const std::string& pattern, Handler handler, Pace pace, QuickWhen quick_when = {});
  // The route for the request's method and path, with the pattern's captures; none when unknown.
  const Route* find(const Request& request, std::vector<std::string>* matches) const;
  bool route(Request& request, Answer& answer) const;

  std::vector<Route> routes_;
  PreRouting pre_routing_;
  Pace pre_routing_pace_ = Pace::Quick;
  ErrorHandler error_handler_;
  ExceptionHandler exception_handler_;
  Handler refusal_headers_;
};

// {"error": message} as the body of `answer`, with `status`.
void set_error_answer(Answer& answer, int status, const std::string& message);

}  // namespace orvanta::daemon::http
