#include "http/json_reply.h"

#include "http/json_limits.h"

namespace orvanta::daemon::http {

std::string json_text(const Json& body) {
  // Text from outside (names, ids) may hold invalid UTF-8; replace it rather than fail the answer.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void reply_json_text(Answer& res, int status, std::string text) {
  res.status = status;
  res.set_content(std::move(text), "application/json");
}

void reply_json_text(Answer& res, int status, std::shared_ptr<const std::string> text) {
  res.status = status;
  res.set_shared_content(std::move(text), "application/json");
}

void reply_json(Answer& res, int status, const Json& body) { reply_json_text(res, status, json_text(body)); }

void reply_error(Answer& res, int status, const std::string& message) {
  Json body = Json::object();
  body["error"] = message;
  reply_json(res, status, body);
}

int status_of(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::Invalid: return 400;
    case RefusalKind::NotReady: return 409;
    case RefusalKind::Unreachable: return 503;
    case RefusalKind::Failed: return 500;
    case RefusalKind::TooLarge: return 413;
    case RefusalKind::Rejected: return 502;
  }
  return 500;
}

void reply_refusal(Answer& res, const Refusal& refusal) {
  reply_error(res, status_of(refusal.kind), refusal.message);
}

Result<Json> read_json_body(const Request& req) {
  if (req.body.empty()) return Error{"The request has no body; send a JSON object."};
  return parse_client_json(req.body);
}

std::optional<Json> json_body_or_reply(const Request& req, Answer& res) {
  auto body = read_json_body(req);
  if (!body) {
    reply_error(res, 400, body.error());
    return std::nullopt;
  }
  if (!body->is_object()) {
    reply_error(res, 400, "The request body must be a JSON object.");
    return std::nullopt;
  }
  return std::move(*body);
}

}  // namespace orvanta::daemon::http
