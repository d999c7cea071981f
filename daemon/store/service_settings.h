#pragma once
// The service's settings and the rules for changing them. The file also keeps Companion LAN access;
// its password only ever as an Argon2id hash.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "common/result.h"
#include "model/json.h"
#include "model/reporter.h"

namespace orvanta::daemon {

struct CompanionLanConfig {
  bool enabled = false;
  int port = 8092;
  std::string password_hash;  // empty: no password set
  bool operator==(const CompanionLanConfig&) const = default;
};

struct ServiceSettings {
  int frame_rate_hz = 30;
  std::string atem_host;  // empty: none
  int mock_super_source_count = 1;
  CompanionLanConfig lan;
  bool operator==(const ServiceSettings&) const = default;
};

bool is_ipv4_address(const std::string& text);

// The members of a PUT settings body laid over `current`; a bad member refuses the whole body.
Result<ServiceSettings> apply_settings_body(const ServiceSettings& current, const Json& body);

// The ServiceSettings record as the API answers it.
Json settings_json(const ServiceSettings& settings);

class SettingsStore {
 public:
  SettingsStore(std::filesystem::path file, Reporter report);

  void load();
  ServiceSettings get() const;
  // Writes `next` and makes it current, unless writing fails.
  Status put(const ServiceSettings& next);
  using Committed = std::function<void(const ServiceSettings& before, const ServiceSettings& after)>;
  // Read-modify-write in one step, so two writers never lose each other's change. `committed` runs
  // once the file holds the change, still inside the step, so what follows the settings (the mock's
  // engines) changes in the same order as the file and never for a change that was not stored.
  Result<ServiceSettings> change(const std::function<Result<ServiceSettings>(const ServiceSettings&)>& fn,
                                 const Committed& committed = {});

 private:
  std::filesystem::path file_;
  Reporter report_;
  mutable std::mutex mutex_;
  ServiceSettings settings_;
};

}  // namespace orvanta::daemon
