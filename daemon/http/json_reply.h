#pragma once
// Reading JSON requests and writing JSON answers, the one way every route does it.
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "http/http_types.h"
#include "model/json.h"
#include "model/refusal.h"

namespace orvanta::daemon::http {

void reply_json(Answer& res, int status, const Json& body);
// An answer's JSON text as reply_json writes it, for bytes made once and sent many times.
std::string json_text(const Json& body);
void reply_json_text(Answer& res, int status, std::string text);
// The same for text kept and sent to many: the answer shares it instead of copying it.
void reply_json_text(Answer& res, int status, std::shared_ptr<const std::string> text);
void reply_error(Answer& res, int status, const std::string& message);

// 400 for an invalid request, 409 for a switcher not ready, 503 for one out of reach, 502 for one that
// refused what it was asked, 413 for a bound passed, 500 otherwise.
int status_of(RefusalKind kind);
void reply_refusal(Answer& res, const Refusal& refusal);

// The body as a JSON value; a sentence for the user when it is empty, not JSON or nests too deep.
Result<Json> read_json_body(const Request& req);

// Reads the body and replies 400 itself on failure; none then.
std::optional<Json> json_body_or_reply(const Request& req, Answer& res);

}  // namespace orvanta::daemon::http
