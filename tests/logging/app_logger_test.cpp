/*
 * Drives AppLogger against a temporary folder and a fake host, and checks both the records on disk
 * and the way failures are reported. A write goes to a log file in the folder; when that fails,
 * the text goes to the error sink, and the first failure of a series also raises an event and a
 * dialog on the host. The fixture's logger, host and ErrorLines are shared by the steps of one
 * test, so the counts asserted late in a test include what earlier steps produced.
 */
#include "logging/app_logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_host.h"
#include "log_test_files.h"
#include "logging/record.h"
#include "temp_dir.h"

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;
using namespace orvanta::logging::test;
using nlohmann::json;
using orvanta::testing::FakeHost;
using orvanta::testing::TempDir;

// Collects what the logger would write to standard error.
struct ErrorLines {
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }
  // The returned callback holds a raw pointer to this object, so an ErrorLines must outlive the
  // logger it is given to. It locks because some tests log from several threads at once.
  AppLogger::ErrorLine sink() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(line);
    };
  }
  // Mutable so that the const lines() can lock it; lines() returns a copy, which stays valid while
  // writers go on appending.
  mutable std::mutex mutex;
  std::vector<std::string> seen;
};

// A host whose event emission fails, as a torn-down page bridge would.
class EmitFailingHost : public FakeHost {
 public:
  Status emit(const std::string&, const host::Json&) override { return fail("the page is gone"); }
};

class AppLoggerTest : public ::testing::Test {
 protected:
  fs::path logs() const { return dir_ / "logs"; }
  std::vector<std::string> current_lines() const { return read_lines(logs() / "orvanta.log"); }

  // The order of these members matters: they are built from top to bottom, and logger_ takes app_,
  // the folder path and a sink bound to errors_. Destruction runs in reverse, so the logger goes
  // before the things it refers to.
  TempDir dir_;
  std::shared_ptr<FakeHost> host_ = std::make_shared<FakeHost>();
  host::AppHandle app_{host_};
  ErrorLines errors_;
  AppLogger logger_{app_, logs(), errors_.sink()};

  // The logger already exists when this runs, so its constructor does not depend on the folder
  // being there.
  void SetUp() override { fs::create_directories(logs()); }
};

TEST_F(AppLoggerTest, WritesOneRecordPerCall) {
  // The two clock readings bracket both writes, so the stored stamp can be checked without knowing
  // its exact value.
  const std::int64_t before = wall_clock_ms();
  logger_.write(Level::Info, "host", "Orvanta 1.0.11 starting.");
  logger_.write(Level::Error, "daemon", "Background service exited with code 3");
  const std::int64_t after = wall_clock_ms();

  const auto lines = current_lines();
  ASSERT_EQ(lines.size(), 2u);
  const json first = json::parse(lines[0]);
  EXPECT_EQ(first.at("level"), "INFO");
  EXPECT_EQ(first.at("message"), "Orvanta 1.0.11 starting.");
  EXPECT_EQ(first.at("source"), "host");
  const std::int64_t stamp = first.at("timestampMs");
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  EXPECT_EQ(json::parse(lines[1]).at("level"), "ERROR");
  EXPECT_TRUE(errors_.lines().empty());
  EXPECT_TRUE(host_->events().empty());
}

TEST_F(AppLoggerTest, DroppedLevelsAndSourcesLeaveNoTrace) {
  struct Case {
    Level level;
    const char* source;
  };
  // The first two cases pair an accepted source with a level that is too detailed; the other four
  // pair an accepted level with an unknown source. "ATEM" shows that sources are matched
  // case-sensitively.
  const Case dropped[] = {{Level::Debug, "host"}, {Level::Trace, "daemon"}, {Level::Info, "app"}, {Level::Error, ""}, {Level::Warn, "ATEM"}, {Level::Error, "cpp_httplib"}};
  for (const auto& c : dropped) logger_.write(c.level, c.source, "should not appear");
  EXPECT_FALSE(fs::exists(logs() / "orvanta.log"));
  EXPECT_FALSE(fs::exists(logs() / "orvanta.lock")) << "a dropped record does not even take the lock";
  EXPECT_TRUE(errors_.lines().empty());
  EXPECT_TRUE(host_->events().empty());
}

TEST_F(AppLoggerTest, OneReportPerSeriesOfFailures) {
  const std::string text = "Could not write Orvanta logs: No such file or directory";
  // Without its folder each write fails with the system's "No such file or directory", which makes
  // the failure repeatable.
  fs::remove_all(logs());
  logger_.write(Level::Info, "host", "one");
  logger_.write(Level::Warn, "atem", "two");
  logger_.write(Level::Error, "daemon", "three");
  EXPECT_EQ(errors_.lines(), std::vector<std::string>(3, text)) << "every failure reaches standard error";
  auto events = host_->events_named(kLoggingErrorEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, text);
  auto dialogs = host_->dialogs_.messages();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Orvanta");
  EXPECT_EQ(dialogs[0].text, text);
  EXPECT_EQ(dialogs[0].level, host::MessageLevel::Error);
  EXPECT_TRUE(logger_.failure_reported());

  // One successful write ends the series; the next failure is reported again.
  fs::create_directories(logs());
  // This success clears the reported flag without reporting anything itself. The next failure
  // therefore brings events and dialogs from 1 to 2, and error lines from 3 to 4.
  logger_.write(Level::Info, "host", "back");
  EXPECT_FALSE(logger_.failure_reported());
  EXPECT_EQ(current_lines().size(), 1u);
  fs::remove_all(logs());
  logger_.write(Level::Info, "host", "gone again");
  EXPECT_EQ(host_->events_named(kLoggingErrorEvent).size(), 2u);
  EXPECT_EQ(host_->dialogs_.messages().size(), 2u);
  EXPECT_EQ(errors_.lines().size(), 4u);
}

// The 8 threads make 50 failing writes each, which gives 400 error lines. No write succeeds in
// between, so they form a single series, and deciding who reports it must be atomic: a separate
// check and set could let two threads both raise a dialog.
TEST_F(AppLoggerTest, ConcurrentFailuresReportOnce) {
  fs::remove_all(logs());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 50; ++i) logger_.write(Level::Info, "host", "unwritable");
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(errors_.lines().size(), 400u);
  EXPECT_EQ(host_->events_named(kLoggingErrorEvent).size(), 1u);
  EXPECT_EQ(host_->dialogs_.messages().size(), 1u);
}

TEST(AppLoggerReporting, AFailedEventGoesToStandardErrorAndTheDialogStillShows) {
  TempDir dir;
  auto host = std::make_shared<EmitFailingHost>();
  ErrorLines errors;
  // The local variable host does not hide the namespace here, because a name before :: is looked
  // up only among namespaces and types. The "missing" folder is never created, so the write fails
  // first and the failing emit then adds the second error line.
  AppLogger logger(host::AppHandle(host), dir / "missing", errors.sink());
  logger.write(Level::Info, "host", "x");
  EXPECT_EQ(errors.lines(), (std::vector<std::string>{"Could not write Orvanta logs: No such file or directory",
                                                      "Could not report logging failure: the page is gone"}));
  EXPECT_EQ(host->dialogs_.messages().size(), 1u);
}

TEST_F(AppLoggerTest, APoisonedLockIsAWriteFailure) {
  try {
    auto guard = logger_.files().lock();
    ASSERT_TRUE(guard.ok());
    // The exception unwinds through the live guard, and that is what poisons the lock; releasing
    // the guard normally would not. The folder itself is still writable, so the error below can
    // only come from the lock.
    throw std::runtime_error("writer failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  logger_.write(Level::Info, "host", "after the failure");
  const std::string text = "Could not write Orvanta logs: poisoned lock: another task failed inside";
  EXPECT_EQ(errors_.lines(), std::vector<std::string>{text});
  auto events = host_->events_named(kLoggingErrorEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, text);
  EXPECT_FALSE(fs::exists(logs() / "orvanta.log"));
}

TEST_F(AppLoggerTest, ThreadsOfOneProcessNeverMixLinesAcrossARotation) {
  // Enough long records from several threads to pass the limit once.
  const std::string padding(900, 'p');
  // That makes 1500 records of about 980 bytes, roughly 1.47 MB: more than one file holds but less
  // than two, hence one rotation and no orvanta.2.log. A message has at most 906 characters, below
  // the 1024 limit, so its padding is stored uncut.
  constexpr int kThreads = 6, kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        logger_.write(Level::Info, "host", std::to_string(t) + ":" + std::to_string(i) + ":" + padding);
    });
  for (auto& thread : threads) thread.join();

  std::vector<std::vector<int>> seen(kThreads);
  // The rotated file holds the older records, so it is read first; otherwise the numbers of a
  // thread would appear out of order.
  for (const char* name : {"orvanta.1.log", "orvanta.log"}) {
    for (const auto& line : read_lines(logs() / name)) {
      const std::string message = json::parse(line).at("message");
      const auto colon = message.find(':');
      const int t = std::stoi(message.substr(0, colon));
      // The conversion stops at the second colon: "3:17:ppp" gives thread 3 and number 17. A torn
      // or mixed line would already have thrown in json::parse, or would fail the padding check
      // below.
      seen.at(t).push_back(std::stoi(message.substr(colon + 1)));
      EXPECT_EQ(message.substr(message.rfind(':') + 1), padding);
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << "thread " << t;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i) << "thread " << t;
  }
  EXPECT_FALSE(fs::exists(logs() / "orvanta.2.log"));
  EXPECT_TRUE(errors_.lines().empty());
}

}  // namespace
}  // namespace orvanta::logging
