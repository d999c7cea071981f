// The real orvanta's own log: the folder it prepares, the records of its start and stop, and the
// service's readiness line, all in the record format, one per line.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell_process.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
// Parsed in file order, so the members' order can be checked.
using json = nlohmann::ordered_json;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

// A file that does not exist yet gives no records, so the test can poll before the log is created.
// A line that does not parse is kept as a discarded value, for the format check at the end to
// find.
std::vector<json> read_records(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<json> records;
  for (std::string line; std::getline(in, line);) records.push_back(json::parse(line, nullptr, false));
  return records;
}

bool has_record(const std::vector<json>& records, const std::string& source, const std::string& message) {
  // The type check must come first, because `value` throws on anything but an object.
  for (const auto& r : records)
    if (r.is_object() && r.value("source", "") == source && r.value("message", "") == message) return true;
  return false;
}

TEST(LoggingSmoke, TheShellLogsItsStartTheServiceReadinessAndItsStop) {
  const fs::path home = make_temp_dir("orvanta-logging-smoke");
  ASSERT_FALSE(home.empty());
  ShellProcess shell(kShell, home);
  ASSERT_TRUE(shell.start());
  const fs::path logs = shell.data_dir() / "logs";

  std::vector<json> records;
  // The whole log is read afresh each round. The loop ends on success or after 60 seconds alike,
  // so the assertion after it decides which it was.
  for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
    records = read_records(logs / "orvanta.log");
    if (has_record(records, "daemon", "Background service is ready.")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(has_record(records, "daemon", "Background service is ready.")) << shell.stderr_text();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().at("level"), "INFO");
  EXPECT_EQ(records.front().at("message"), "Orvanta 1.0.11 starting.");
  EXPECT_EQ(records.front().at("source"), "host");
  // Exactly 0700 is expected: the owner has full access, group and others none.
  EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(logs / "orvanta.lock"));

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  // Read again once the process has ended, so the stop record is in and no line is still half
  // written.
  records = read_records(logs / "orvanta.log");
  EXPECT_TRUE(has_record(records, "host", "Orvanta stopping."));
  for (const auto& record : records) {
    ASSERT_TRUE(record.is_object()) << "a line of the log is not one JSON record";
    std::vector<std::string> members;
    for (const auto& [name, value] : record.items()) members.push_back(name);
    // The expected names are also in alphabetical order, so a parser that sorts members would pass
    // any order; `ordered_json` makes this a real check.
    EXPECT_EQ(members, (std::vector<std::string>{"level", "message", "source", "timestampMs"}));
    EXPECT_TRUE(record.at("timestampMs").is_number_integer());
  }
  // After a failure the folder stays on disk, so its log can be inspected.
  if (!HasFailure()) fs::remove_all(home);
}

}  // namespace
}  // namespace orvanta::smoke
