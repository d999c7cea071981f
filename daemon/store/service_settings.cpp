/*
 * Checks, stores and hands out the service's settings. A client's body and the settings file pass
 * through the same apply_settings_body rules; the file adds a companionLan object that the client
 * form leaves out. SettingsStore writes a change to the file before making it current, all under
 * one mutex, so memory never runs ahead of the disk.
 */
#include "store/service_settings.h"

#include <arpa/inet.h>

#include <utility>

#include "model/box_json.h"
#include "store/atomic_file.h"

namespace orvanta::daemon {

bool is_ipv4_address(const std::string& text) {
  in_addr addr{};
  return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// Edits a copy, so a refusal halfway leaves nothing applied. Missing members keep their current
// value and unknown ones are ignored, companionLan among them: a body cannot change LAN access
// through here.
Result<ServiceSettings> apply_settings_body(const ServiceSettings& current, const Json& body) {
  if (!body.is_object()) return Error{"The settings must be a JSON object."};
  ServiceSettings next = current;
  if (body.contains("frameRateHz")) {
    const auto rate = whole_number(body["frameRateHz"]);
    // The range is checked before the cast to int: 1 and 60 pass, 0 and 61 are refused.
    if (!rate || *rate < 1 || *rate > 60) {
      return Error{"The animation rate (frameRateHz) must be a whole number from 1 to 60."};
    }
    next.frame_rate_hz = static_cast<int>(*rate);
  }
  if (body.contains("atemHost")) {
    const Json& host = body["atemHost"];
    // Both null and an empty text clear the address; the empty text skips the IPv4 check and is
    // stored by the last branch.
    if (host.is_null()) {
      next.atem_host.clear();
    } else if (!host.is_string()) {
      return Error{"The ATEM address (atemHost) must be text."};
    } else if (!host.get<std::string>().empty() && !is_ipv4_address(host.get<std::string>())) {
      return Error{"The ATEM address \"" + host.get<std::string>() + "\" is not an IPv4 address such as 192.168.10.240."};
    } else {
      next.atem_host = host.get<std::string>();
    }
  }
  if (body.contains("mockSuperSourceCount")) {
    const auto count = whole_number(body["mockSuperSourceCount"]);
    if (!count || (*count != 1 && *count != 2)) {
      return Error{"The mock switcher's SuperSource engine count (mockSuperSourceCount) must be 1 or 2."};
    }
    next.mock_super_source_count = static_cast<int>(*count);
  }
  return next;
}

// Leaves out the lan settings, and so the password hash; file_json adds them for the file alone.
Json settings_json(const ServiceSettings& s) {
  Json j = Json::object();
  j["frameRateHz"] = s.frame_rate_hz;
  if (!s.atem_host.empty()) j["atemHost"] = s.atem_host;
  j["mockSuperSourceCount"] = s.mock_super_source_count;
  return j;
}

namespace {

Json file_json(const ServiceSettings& s) {
  Json j = settings_json(s);
  Json lan = Json::object();
  lan["enabled"] = s.lan.enabled;
  lan["port"] = s.lan.port;
  if (!s.lan.password_hash.empty()) lan["passwordHash"] = s.lan.password_hash;
  j["companionLan"] = std::move(lan);
  return j;
}

// The file is our own; anything unexpected in it is treated as unreadable rather than half-used.
Result<ServiceSettings> from_file_json(const Json& j) {
  // Starts from the defaults, so a member missing from the file gets its default value.
  auto s = apply_settings_body(ServiceSettings{}, j);
  if (!s) return s;
  if (j.contains("companionLan")) {
    const Json& lan = j["companionLan"];
    if (!lan.is_object()) return Error{"companionLan is not an object"};
    if (lan.contains("enabled")) {
      if (!lan["enabled"].is_boolean()) return Error{"companionLan.enabled is not true or false"};
      s->lan.enabled = lan["enabled"].get<bool>();
    }
    if (lan.contains("port")) {
      const auto port = whole_number(lan["port"]);
      if (!port || *port < 1 || *port > 65535) return Error{"companionLan.port is not a port number"};
      s->lan.port = static_cast<int>(*port);
    }
    if (lan.contains("passwordHash")) {
      if (!lan["passwordHash"].is_string()) return Error{"companionLan.passwordHash is not text"};
      s->lan.password_hash = lan["passwordHash"].get<std::string>();
    }
  }
  return s;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, Reporter report)
    : file_(std::move(file)), report_(std::move(report)) {}

void SettingsStore::load() {
  // Read and checked before the lock is taken, so get does not wait for the disk.
  auto loaded = load_json_or_set_aside(
      file_,
      [](const Json& v) -> std::string {
        auto s = from_file_json(v);
        return s ? std::string() : s.error();
      },
      report_);
  std::lock_guard lock(mutex_);
  // Parsing again cannot fail, because the accept function above approved this same value.
  settings_ = loaded.present ? *from_file_json(loaded.value) : ServiceSettings{};
}

ServiceSettings SettingsStore::get() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

// The lock covers the write as well, so two puts reach the file and settings_ in the same order;
// get waits meanwhile.
Status SettingsStore::put(const ServiceSettings& next) {
  std::lock_guard lock(mutex_);
  if (auto s = write_file_atomically(file_, file_json(next).dump(2)); !s) return s;
  settings_ = next;
  return {};
}

Result<ServiceSettings> SettingsStore::change(
    const std::function<Result<ServiceSettings>(const ServiceSettings&)>& fn, const Committed& committed) {
  // Both fn and committed run under this lock, so neither may call back into the store: the mutex
  // is not recursive and the thread would hang.
  std::lock_guard lock(mutex_);
  auto next = fn(settings_);
  if (!next) return next;
  // An unchanged result is returned as a success without a write and without calling committed.
  if (*next != settings_) {
    if (auto s = write_file_atomically(file_, file_json(*next).dump(2)); !s) return Error{s.error()};
    const ServiceSettings before = std::exchange(settings_, *next);
    if (committed) committed(before, settings_);
  }
  return next;
}

}  // namespace orvanta::daemon
