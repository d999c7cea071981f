/*
 * Reads the switcher status strictly out of a JSON answer: wrong types, absent required members
 * and repeats of known members are errors, while unknown members pass. parse_atem_status puts the
 * message prefix on whatever read_status reports. read_status parses once with a key watcher, then
 * takes the members in a fixed order and stops at the first failure.
 */
#include "service/atem_status.h"

#include <array>
#include <set>

#include <nlohmann/json.hpp>

namespace orvanta::service {

namespace {

using nlohmann::json;

// Only these keys are watched for repeats. A new member that read_status takes must be listed here
// too, or a repeat of it would silently resolve to the last value.
constexpr std::array<const char*, 4> kMembers = {"mode", "connection", "productIdentifier", "connectedHost"};

bool is_member(const std::string& key) {
  for (const char* m : kMembers)
    if (key == m) return true;
  return false;
}

const char* type_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    // The library has separate kinds for signed, unsigned and floating-point numbers, and all of
    // them land here.
    default: return "a number";
  }
}

Result<std::string> required_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return fail(std::string("missing field `") + key + "`");
  if (!it->is_string()) return fail(std::string("invalid type for `") + key + "`: " + type_name(*it) + ", expected a string");
  return it->get<std::string>();
}

// Absent and null both succeed with an empty optional, while a value such as 5 is an error.
Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string())
    return fail(std::string("invalid type for `") + key + "`: " + type_name(*it) + ", expected a string or null");
  return std::optional<std::string>(it->get<std::string>());
}

Result<AtemStatus> read_status(const std::string& body) {
  std::set<std::string> seen;
  std::optional<std::string> duplicate;
  // The reader keeps only the last of repeated keys, so repeats of our members are caught while parsing.
  auto watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 means the keys of the outermost object, so {"mode":"a","mode":"b"} is caught while a
    // "mode" inside a nested object is not counted.
    if (event == json::parse_event_t::key && depth == 1) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (is_member(key) && !seen.insert(key).second && !duplicate) duplicate = key;
    }
    // True keeps the parsed value in the document; the callback only observes.
    return true;
  };
  json document;
  try {
    document = json::parse(body, watch_keys);
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  // Has to come from the watcher, as the finished document no longer shows that a key was
  // repeated.
  if (duplicate) return fail("duplicate field `" + *duplicate + "`");
  if (!document.is_object()) return fail(std::string("invalid type: ") + type_name(document) + ", expected an object");

  auto mode = required_text(document, "mode");
  if (!mode) return fail(mode.error());
  auto connection = required_text(document, "connection");
  if (!connection) return fail(connection.error());
  auto product = optional_text(document, "productIdentifier");
  if (!product) return fail(product.error());
  auto host = optional_text(document, "connectedHost");
  if (!host) return fail(host.error());
  return AtemStatus{*mode, *connection, *product, *host};
}

}  // namespace

Result<AtemStatus> parse_atem_status(const std::string& body) {
  auto status = read_status(body);
  if (!status) return fail("Invalid ATEM status: " + status.error());
  return status;
}

}  // namespace orvanta::service
