#include "store/atomic_file.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "model/clock_text.h"

namespace orvanta::daemon {
namespace fs = std::filesystem;

std::string temp_file_prefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

fs::path service_temp_path(const fs::path& path, long pid, unsigned sequence) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  return folder / (temp_file_prefix(path) + std::to_string(pid) + "-" + std::to_string(sequence));
}

ReplaceOptions service_replace_options(const fs::path& temp) {
  // Owner-only: the settings hold the Companion password's hash. A temporary file that cannot be
  // removed is named in the failure, which reaches the service's one output channel.
  return {.temp = temp, .exclusive = true, .mode = 0600, .keep_permissions = false, .cleanup_text = "could not remove temporary file", .cleanup_on_stderr = false};
}

Status write_file_atomically(const fs::path& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const fs::path temp = service_temp_path(path, static_cast<long>(::getpid()), counter.fetch_add(1));
  const fs::path folder = temp.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"Could not create folder " + folder.string() + ": " + ec.message()};

  ReplaceStep failed_at{};
  Status replaced = replace_file_atomically(path, content, service_replace_options(temp), &failed_at);
  if (replaced) return replaced;
  switch (failed_at) {
    case ReplaceStep::Create:
      return Error{"Could not create " + temp.string() + ": " + replaced.error()};
    case ReplaceStep::Permissions:
    case ReplaceStep::Write:
      return Error{"Could not write " + path.string() + ": " + replaced.error()};
    case ReplaceStep::Sync:
      return Error{"Could not sync " + path.string() + ": " + replaced.error()};
    case ReplaceStep::Rename:
      return Error{"Could not replace " + path.string() + ": " + replaced.error()};
    case ReplaceStep::SyncFolder:
      return Error{"Could not sync folder " + folder.string() + ": " + replaced.error()};
  }
  return replaced;
}

fs::path unreadable_path(const fs::path& path) {
  std::string stamp = iso_utc_now();
  for (char& c : stamp) {
    if (c == ':') c = '-';
  }
  std::error_code ec;
  fs::path aside = path;
  aside += ".unreadable-" + stamp;
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = path;
    aside += ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

LoadedJson load_json_or_set_aside(const fs::path& path, const std::function<std::string(const Json&)>& accept,
                                  const Reporter& report) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  std::string problem;
  Json value;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problem = "it cannot be opened";
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      value = Json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
      if (value.is_discarded()) {
        problem = "it is not valid JSON";
      } else {
        problem = accept(value);
      }
    }
  }
  if (problem.empty()) {
    LoadedJson loaded;
    loaded.present = true;
    loaded.value = std::move(value);
    return loaded;
  }

  const fs::path aside = unreadable_path(path);
  fs::rename(path, aside, ec);
  LoadedJson set_aside;
  set_aside.problem = problem;
  if (ec) {
    report("Could not read " + path.string() + " (" + problem + ") and could not move it aside: " + ec.message() +
           "; starting empty without touching it.");
  } else {
    report("Could not read " + path.string() + " (" + problem + "); moved it to " + aside.string() +
           " and started empty.");
    set_aside.moved_to = aside;
  }
  return set_aside;
}

}  // namespace orvanta::daemon
