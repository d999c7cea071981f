#pragma once
// From bytes on a connection to our Request, and from an Answer back to bytes: reading under the
// listener's limits, the request's fields as the routes see them, the answer's wire form. The
// listener and the fuzz target share these, so the fuzzer reads requests exactly as a connection
// does.
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/http_types.h"
#include "http/listener_limits.h"
#include "http/router.h"

namespace orvanta::daemon::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A parser for one request: the head limit set, the body unlimited until the head is checked.
void prepare_parser(RequestParser& parser, const ListenerLimits& limits);

struct HeadVerdict {
  // An answer to give at once, without reading the body; the connection closes after it.
  std::optional<Answer> refusal;
  bool expects_continue = false;  // the client waits for "100 Continue" before sending its body
};

// Checks a request whose head has been read and sets the body limit for reading on. The request
// handed to `router.refusal` carries the head's fields.
HeadVerdict check_head(RequestParser& parser, const ListenerLimits& limits, const Router& router,
                       const std::string& remote_address);

// The answer for a parse failure of beast's (head too large, body too large, not HTTP).
Answer read_failure_answer(const boost::beast::error_code& error, const RequestParser& parser,
                           const ListenerLimits& limits, const Router& router, const std::string& remote_address);

// The answer for a request whose body does not fit the connections' memory budget now.
Answer busy_answer(const RequestParser& parser, const Router& router, const std::string& remote_address);

// The request as the routes see it; none when its target is not an origin-form path.
std::optional<Request> request_from(RequestParser& parser, const std::string& remote_address);

// An answer as it goes on the wire: its own bytes (status line, headers, and a body it owns), then a
// shared body sent from where it is kept, in the same write.
struct WireAnswer {
  std::string bytes;
  std::shared_ptr<const std::string> shared_body;  // none when the body is in `bytes` or not sent

  std::size_t size() const { return bytes.size() + (shared_body ? shared_body->size() : 0); }
};

// Status line, headers (Content-Length added) and, unless `head_request`, the body.
WireAnswer answer_wire(const Answer& answer, bool head_request, bool close_connection);
// The same in one string, for callers that gather the bytes rather than send them.
std::string answer_bytes(const Answer& answer, bool head_request, bool close_connection);

inline constexpr std::string_view kContinueLine = "HTTP/1.1 100 Continue\r\n\r\n";

// The bytes a connection would send back for `bytes` arriving on it, one request after another,
// until one is refused, incomplete or asks to close. For the fuzz target and tests.
std::string answer_raw(const Router& router, std::string_view bytes, const ListenerLimits& limits,
                       const std::string& remote_address);

}  // namespace orvanta::daemon::http
