/*
 * Checks the step between a log call and the AppLogger: a Facade forwards records only once a
 * logger is installed, only up to its maximum level, and keeps its first logger for good. The
 * Facade tests use separate local objects, while the last test goes through initialize and log,
 * which share one process-wide logger. That state cannot be reset, so the steps of the last test
 * depend on their order.
 */
#include "logging/facade.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_host.h"
#include "log_test_files.h"
#include "logging/log.h"
#include "temp_dir.h"

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;
using namespace orvanta::logging::test;
using orvanta::testing::FakeHost;
using orvanta::testing::TempDir;

TEST(Facade, DropsRecordsUntilALoggerIsInstalledAndInstallsOnlyOnce) {
  TempDir dir;
  host::AppHandle app(std::make_shared<FakeHost>());
  Facade facade;
  facade.log(Level::Info, "host", "before");
  EXPECT_FALSE(fs::exists(dir / "orvanta.log"));

  ASSERT_TRUE(facade.install(std::make_shared<AppLogger>(app, dir.path()), Level::Info).ok());
  facade.log(Level::Info, "host", "after");
  facade.log(Level::Debug, "host", "above the maximum level");
  // The refused logger points at a different folder, so the missing "other" folder at the end
  // shows that no record was routed to it.
  auto again = facade.install(std::make_shared<AppLogger>(app, dir / "other"), Level::Info);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), kLoggerAlreadyInstalled);
  facade.log(Level::Warn, "atem", "still the first logger");

  const auto lines = read_lines(dir / "orvanta.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("message"), "after");
  EXPECT_EQ(nlohmann::json::parse(lines[1]).at("message"), "still the first logger");
  EXPECT_FALSE(fs::exists(dir / "other"));
}

// An Info record from "host" is one the AppLogger itself would accept, so only the facade's Warn
// maximum can account for its loss.
TEST(Facade, TheMaximumLevelDropsEverythingAboveIt) {
  TempDir dir;
  Facade facade;
  ASSERT_TRUE(facade.install(std::make_shared<AppLogger>(host::AppHandle(std::make_shared<FakeHost>()), dir.path()),
                             Level::Warn)
                  .ok());
  facade.log(Level::Info, "host", "dropped");
  facade.log(Level::Warn, "host", "kept");
  EXPECT_EQ(read_lines(dir / "orvanta.log").size(), 1u);
}

// The process-wide logger can be installed once per process, so this one case covers initialize's
// whole life: failure without installing, success, logging, and the refused second installation.
TEST(Initialize, PreparesTheFolderInstallsTheLoggerAndRefusesASecondOne) {
  TempDir dir;
  auto host = std::make_shared<FakeHost>();
  host::AppHandle app(host);

  // A regular file stands where a parent folder is needed, which makes creating the logs folder
  // fail.
  write_text(dir / "file", "x");
  auto refused = initialize(app, dir / "file" / "logs");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Could not initialize logs: Not a directory");
  log(Level::Info, "host", "dropped: no logger yet");

  const fs::path logs = dir / "data" / "logs";
  fs::create_directories(logs);
  // At 2,000,000 bytes this is over the file limit, so its removal shows that initialize prepares
  // the folder as well as installing the logger. The successful call also proves that the refused
  // one above installed nothing.
  write_filler(logs / "orvanta.1.log", 2'000'000);
  ASSERT_TRUE(initialize(app, logs).ok());
  EXPECT_FALSE(fs::exists(logs / "orvanta.1.log"));
  EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);

  log(Level::Info, "host", "Orvanta 1.0.11 starting.");
  log(Level::Debug, "host", "dropped: above INFO");
  log(Level::Info, "app", "dropped: not one of the Shell's sources");
  const auto lines = read_lines(logs / "orvanta.log");
  ASSERT_EQ(lines.size(), 1u);
  const auto record = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(record.at("message"), "Orvanta 1.0.11 starting.");
  EXPECT_EQ(record.at("source"), "host");

  auto second = initialize(app, dir / "second");
  ASSERT_FALSE(second.ok());
  // The prefix says "logging" when the installation is refused and "logs" when the folder cannot
  // be prepared, so the two failures can be told apart.
  EXPECT_EQ(second.error(), std::string("Could not initialize logging: ") + kLoggerAlreadyInstalled);
  EXPECT_TRUE(host->events().empty());
}

}  // namespace
}  // namespace orvanta::logging
