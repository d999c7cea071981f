#include "util/json_text.h"

namespace orvanta {

std::string json_text(const nlohmann::json& value) {
  // Texts that are not valid UTF-8 are written with replacement characters rather than throwing.
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvanta
