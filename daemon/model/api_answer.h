#pragma once
// An HTTP answer decided by service logic that lives outside the HTTP layer.
#include <string>

#include "model/json.h"

namespace orvanta::daemon {

struct ApiAnswer {
  int status = 200;
  Json body;
};

inline ApiAnswer refusal(int status, const std::string& message) {
  Json body = Json::object();
  body["error"] = message;
  return {status, body};
}

}  // namespace orvanta::daemon
