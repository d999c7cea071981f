#pragma once
// Reading JSON requests and writing JSON answers, the one way every route does it.
#include <httplib.h>

#include <string>

#include "model/json.h"
#include "model/result.h"

namespace orvanta::daemon::http {

void reply_json(httplib::Response& res, int status, const Json& body);
void reply_error(httplib::Response& res, int status, const std::string& message);

// The body as a JSON value; a sentence for the user when it is empty or not JSON.
Result<Json> read_json_body(const httplib::Request& req);

// Reads the body and replies 400 itself on failure; none then.
std::optional<Json> json_body_or_reply(const httplib::Request& req, httplib::Response& res);

}  // namespace orvanta::daemon::http
