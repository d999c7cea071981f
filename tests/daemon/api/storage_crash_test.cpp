// Storage under SIGKILL and with unreadable files: old or new content, never torn; unreadable files
// are moved aside and the service starts empty for them.
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <set>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;

// Builds a library whose size and ids tell which write it came from. The 200-character names make
// the file larger, so writing it takes longer and a kill is more likely to land in the middle. The
// tag keeps the ids of two libraries apart, such as small-0 and large-0.
OJson library_of(int count, const std::string& tag) {
  OJson presets = OJson::array();
  for (int i = 0; i < count; ++i) {
    presets.push_back(OJson{{"schemaVersion", 1},
                            {"id", tag + "-" + std::to_string(i)},
                            {"name", std::string(200, 'n')},
                            {"createdAt", "2025-01-01T00:00:00.000Z"},
                            {"updatedAt", "2025-01-01T00:00:00.000Z"},
                            {"source", {{"mode", "mock"}, {"productIdentifier", nullptr}, {"apiVersion", nullptr}}},
                            {"superSource", full_screen_layout(1 + i % 8)},
                            {"motion", uniform_motion(100 * i)}});
  }
  return presets;
}

std::vector<std::string> aside_files(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  // A folder that does not exist yet counts as having no such files; the directory iterator would
  // throw on it.
  if (!std::filesystem::exists(folder)) return out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const auto name = e.path().filename().string();
    // Calling rfind with position 0 tests whether the name starts with the prefix. The file in
    // use, such as presets.json itself, lacks the second part and is not counted.
    if (name.rfind(prefix, 0) == 0 && name.find(".unreadable-") != std::string::npos) out.push_back(name);
  }
  return out;
}

// Each round starts the same daemon object on the same files, checks what the last kill left
// behind, then kills it again under load. The two libraries have 3 and 40 presets, so the number
// listed shows whether one whole write was read back.
TEST(StorageCrash, SigkillDuringWritesLeavesOldOrNewContent) {
  DaemonProcess daemon;
  std::mt19937 random(12345);
  const OJson small = library_of(3, "small");
  const OJson large = library_of(40, "large");
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
    const auto listed = HttpClient(daemon.port()).get("/api/v1/presets");
    ASSERT_EQ(listed.status, 200);
    // Nothing has been written before the first round, so there is no earlier content to check.
    if (round > 0) {
      const auto size = listed.json().size();
      EXPECT_TRUE(size == 3 || size == 40) << "round " << round << ": " << size << " presets";
      EXPECT_TRUE(aside_files(daemon.data_dir(), "presets.json").empty()) << daemon.stderr_text();
      EXPECT_TRUE(aside_files(daemon.settings_path().parent_path(), "settings.json").empty());
      const int rate = HttpClient(daemon.port()).get("/api/v1/settings").json()["frameRateHz"];
      // The writer sends 1 + i % 60, which runs from 1 to 60, and the default of 30 lies in that
      // range too.
      EXPECT_TRUE(rate >= 1 && rate <= 60);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
      // The writer's number is captured by value because the loop changes w while the threads run.
      // The rest is shared by reference, so the threads must be joined before this round's
      // variables go away.
      writers.emplace_back([&, w] {
        HttpClient client(daemon.port());
        // Keeps a request caught by the kill from blocking its thread, and with it the join below,
        // for long.
        client.set_timeout_seconds(2);
        for (int i = 0; !stop; ++i) {
          if (w == 2) {
            client.put("/api/v1/settings", OJson{{"frameRateHz", 1 + i % 60}});
          } else {
            // The two preset writers are out of step: at i = 0 writer 0 sends the large library
            // and writer 1 the small one, then they swap. Neighbouring writes therefore differ in
            // size.
            client.put("/api/v1/presets", OJson{{"presets", (i + w) % 2 ? small : large}});
          }
        }
      });
    }
    // Between 100 and 399 ms, so the kills fall at different points of the writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 300));
    daemon.send_signal(SIGKILL);
    const auto exit = daemon.wait_exit(3s);
    // Set only after the process has ended, so the writers are still sending when the signal
    // arrives.
    stop = true;
    // The join comes before the ASSERT because a failed ASSERT returns from the test, and
    // destroying a thread that was not joined ends the whole program.
    for (auto& t : writers) t.join();
    ASSERT_TRUE(exit);
    // The process must have been ended by the signal, not by leaving on its own.
    EXPECT_FALSE(exit->exited);
  }
}

std::vector<std::string> temp_files(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  if (!std::filesystem::exists(folder)) return out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const auto name = e.path().filename().string();
    // Matches names such as .presets.json.tmp-1-0: a leading dot and .tmp- further on.
    if (name.front() == '.' && name.find(".tmp-") != std::string::npos) out.push_back(name);
  }
  return out;
}

// A few trials here; a soak run asks for many through ORVANTA_CRASH_TRIALS.
int crash_trials() {
  const char* asked = std::getenv("ORVANTA_CRASH_TRIALS");
  const int n = asked ? std::atoi(asked) : 0;
  // An unset variable, text that is not a number, zero and negative values all come out as 4
  // trials.
  return n > 0 ? n : 4;
}

TEST(StorageCrash, AcknowledgedWritesSurviveKillsAndNoTempFileOutlivesTheNextStart) {
  DaemonProcess daemon;
  // Seeded differently for each run, so repeated runs try other moments for the kill.
  std::mt19937 random(std::random_device{}());
  // Guards the record of what was acknowledged while the writers run. The checks at the start of a
  // trial read it without the lock because both threads have been joined by then.
  std::mutex mutex;
  std::set<std::string> acknowledged_ids;
  int acknowledged_rate = 30;      // the default before any write
  std::set<int> rates_sent_since;  // sent after the last acknowledged one: each may have been stored
  // A temporary file of a write killed in an earlier run, before this test's first start.
  std::filesystem::create_directories(daemon.data_dir());
  // Cut off in the middle of the JSON, as an interrupted write would leave it. The first start
  // below must already have removed it.
  std::ofstream(daemon.data_dir() / ".presets.json.tmp-1-0") << "{\"presets\": [";

  for (int trial = 0; trial < crash_trials(); ++trial) {
    ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
    EXPECT_TRUE(temp_files(daemon.data_dir()).empty()) << "trial " << trial << ": " << temp_files(daemon.data_dir())[0];
    EXPECT_TRUE(temp_files(daemon.settings_path().parent_path()).empty()) << "trial " << trial;
    HttpClient api(daemon.port());
    const auto listed = api.get("/api/v1/presets");
    ASSERT_EQ(listed.status, 200);
    std::set<std::string> present;
    for (const auto& p : listed.json()) present.insert(p["id"].get<std::string>());
    // The check goes one way only: the library may hold more than was acknowledged, since a preset
    // can be stored and its answer lost in the kill.
    for (const auto& id : acknowledged_ids) EXPECT_TRUE(present.count(id)) << "trial " << trial << ": lost " << id;
    const int rate = api.get("/api/v1/settings").json()["frameRateHz"];
    // If 20 was acknowledged and 21 was sent when the kill came, both are right: 21 may have
    // reached the disk without its answer arriving. An older value would mean that an acknowledged
    // write was lost.
    EXPECT_TRUE(rate == acknowledged_rate || rates_sent_since.count(rate))
        << "trial " << trial << ": " << rate << ", acknowledged " << acknowledged_rate;
    // What was found on disk becomes the starting point for the next trial, and the doubtful
    // values of the last one no longer count.
    acknowledged_rate = rate;
    rates_sent_since.clear();

    std::atomic<bool> stop{false};
    std::thread presets_writer([&] {
      HttpClient client(daemon.port());
      client.set_timeout_seconds(2);
      for (int i = 0; !stop; ++i) {
        const auto answer = client.post("/api/v1/presets", OJson{{"name", "Trial " + std::to_string(trial) + "." + std::to_string(i)},
                                                                 {"superSource", full_screen_layout(1 + i % 8)},
                                                                 {"motion", uniform_motion(100 + i)}});
        // Only a 201 is a promise that the preset is stored. Failed requests, as after the kill,
        // are not recorded.
        if (answer.status == 201) {
          std::lock_guard lock(mutex);
          acknowledged_ids.insert(answer.json()["id"].get<std::string>());
        }
      }
    });
    std::thread settings_writer([&] {
      HttpClient client(daemon.port());
      client.set_timeout_seconds(2);
      for (int i = 0; !stop; ++i) {
        // Stays within the valid 1 to 60 and starts elsewhere in each trial: trial 0 begins at 1,
        // trial 1 at 8.
        const int next = 1 + (trial * 7 + i) % 60;
        {
          std::lock_guard lock(mutex);
          // Recorded before the request is sent. If it were recorded afterwards, a kill between
          // storing and answering could leave a value on disk that the next check does not know.
          rates_sent_since.insert(next);
        }
        if (client.put("/api/v1/settings", OJson{{"frameRateHz", next}}).status == 200) {
          std::lock_guard lock(mutex);
          acknowledged_rate = next;
          // This thread is the only one that writes the rate, one request after another, so an
          // acknowledged value has replaced the earlier ones.
          rates_sent_since.clear();
        }
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 400));
    daemon.send_signal(SIGKILL);
    const auto exit = daemon.wait_exit(3s);
    stop = true;
    presets_writer.join();
    settings_writer.join();
    ASSERT_TRUE(exit);
  }
  // One more start after the last kill, since the files it left would otherwise go unchecked.
  ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
  EXPECT_TRUE(temp_files(daemon.data_dir()).empty());
  EXPECT_TRUE(temp_files(daemon.settings_path().parent_path()).empty());
  EXPECT_FALSE(acknowledged_ids.empty()) << "no write was acknowledged: the trial tested nothing";
}

TEST(StorageCrash, UnreadableFilesAreMovedAsideAndStartEmpty) {
  DaemonProcess daemon;
  ASSERT_TRUE(daemon.start());
  ASSERT_EQ(HttpClient(daemon.port()).put("/api/v1/settings", OJson{{"frameRateHz", 12}}).status, 200);
  ASSERT_EQ(HttpClient(daemon.port()).post("/api/v1/presets", OJson{{"name", "x"}, {"superSource", full_screen_layout(1)}}).status, 201);
  daemon.write_stdin("shutdown\n");
  // The service has to be gone before its files are overwritten, or it could still write to them
  // itself.
  ASSERT_TRUE(daemon.wait_exit(3s));

  const auto presets_file = daemon.data_dir() / "presets.json";
  ASSERT_TRUE(std::filesystem::exists(presets_file));
  // Three kinds of damage: JSON that breaks off, text that is not JSON, and for the mock valid
  // JSON of the wrong shape, an array.
  std::ofstream(presets_file, std::ios::trunc) << "{\"presets\": [ {\"id\": ";
  std::ofstream(daemon.settings_path(), std::ios::trunc) << "not json at all";
  std::ofstream(daemon.data_dir() / "mock-switcher.json", std::ios::trunc) << "[]";

  ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
  HttpClient api(daemon.port());
  EXPECT_EQ(api.get("/api/v1/presets").json(), OJson::array());
  // Back to the default of 30 rather than the 12 stored above, which went with the damaged file.
  EXPECT_EQ(api.get("/api/v1/settings").json()["frameRateHz"], 30);
  EXPECT_EQ(api.get("/api/v1/state").json()["superSources"][0]["boxes"].size(), 4u);

  const auto presets_aside = aside_files(daemon.data_dir(), "presets.json");
  ASSERT_EQ(presets_aside.size(), 1u);
  std::ifstream kept(daemon.data_dir() / presets_aside[0]);
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  // The damaged text is kept exactly as it was, so a user could still recover something from it.
  EXPECT_EQ(content, "{\"presets\": [ {\"id\": ");
  EXPECT_EQ(aside_files(daemon.settings_path().parent_path(), "settings.json").size(), 1u);
  EXPECT_EQ(aside_files(daemon.data_dir(), "mock-switcher.json").size(), 1u);
  const std::string log = daemon.stderr_text();
  EXPECT_NE(log.find("presets.json"), std::string::npos) << log;
  EXPECT_NE(log.find("settings.json"), std::string::npos) << log;

  // The next write goes to a fresh file; the set-aside copy stays as it was.
  ASSERT_EQ(api.post("/api/v1/presets", OJson{{"name", "y"}, {"superSource", full_screen_layout(2)}}).status, 201);
  EXPECT_EQ(aside_files(daemon.data_dir(), "presets.json").size(), 1u);
}

// Something other than a file in the library's or the settings' place once kept the service from
// ever becoming ready (a named pipe) or made it start empty without a word (a link in a loop).
TEST(StorageCrash, WhatIsNotAFileInADataFilesPlaceIsSetAsideAndTheServiceStarts) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Plants the obstacle at the path it is given. It is called once for the library and once for
    // the settings, so it must not depend on the file's name.
    std::function<void(const fs::path&)> make;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a named pipe, not a file"},
      {"link in a loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       "it is a link that leads round in a loop"},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new daemon object for each case, so that nothing set aside in one case is counted in the
    // next.
    DaemonProcess daemon;
    const auto presets_file = daemon.data_dir() / "presets.json";
    // The daemon has not run yet, so its folder may be missing, and a pipe or link cannot be made
    // in a folder that does not exist.
    fs::create_directories(daemon.data_dir());
    c.make(presets_file);
    c.make(daemon.settings_path());

    ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
    HttpClient api(daemon.port());
    EXPECT_EQ(api.get("/api/v1/presets").json(), OJson::array());
    EXPECT_EQ(api.get("/api/v1/settings").json()["frameRateHz"], 30);
    const auto told = api.get("/api/v1/presets-set-aside").json()["setAside"];
    ASSERT_TRUE(told.is_object()) << told.dump();
    EXPECT_EQ(told["reason"], c.reason);
    EXPECT_EQ(told["presets"], nullptr);
    ASSERT_TRUE(told["path"].is_string()) << told.dump();
    const fs::path aside = told["path"].get<std::string>();
    // Compared with a list of exactly one name, so the path given to the client must be the file
    // in the folder and nothing else may have been set aside for the library.
    EXPECT_EQ(aside_files(daemon.data_dir(), "presets.json"), std::vector<std::string>{aside.filename().string()});
    EXPECT_EQ(aside_files(daemon.settings_path().parent_path(), "settings.json").size(), 1u);
    const std::string log = daemon.stderr_text();
    // The API answer above covers only the library, so the log is where the settings file's
    // removal is checked, with the same reason.
    for (const auto& place : {presets_file, daemon.settings_path()}) {
      EXPECT_NE(log.find("Could not read " + place.string() + " (" + c.reason + "); moved it to "), std::string::npos)
          << log;
    }

    // Changes are stored in fresh files in the places set free, and the next start reads them.
    ASSERT_EQ(api.post("/api/v1/presets", OJson{{"name", "fresh"}, {"superSource", full_screen_layout(1)}}).status, 201);
    ASSERT_EQ(api.put("/api/v1/settings", OJson{{"frameRateHz", 24}}).status, 200);
    // symlink_status looks at the entry itself without following it, so a link left in place would
    // be seen as a link and fail here.
    EXPECT_EQ(fs::symlink_status(presets_file).type(), fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(daemon.settings_path()).type(), fs::file_type::regular);
    daemon.write_stdin("shutdown\n");
    ASSERT_TRUE(daemon.wait_exit(3s));
    ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
    HttpClient again(daemon.port());
    EXPECT_EQ(again.get("/api/v1/presets").json().size(), 1u);
    EXPECT_EQ(again.get("/api/v1/settings").json()["frameRateHz"], 24);
    // The notice belongs to the start that moved the file. After a start that found readable files
    // it is null again, although the set-aside copy was not removed by the test.
    EXPECT_EQ(again.get("/api/v1/presets-set-aside").json(), (OJson{{"setAside", nullptr}}));
  }
}

}  // namespace
}  // namespace orvanta::testing
