// What each service thread and operation does when a lock was left poisoned: a message or a line,
// never a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "service/connection_status.h"
#include "service/manual_restart.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

// The text that a poisoned lock yields; the tests below expect it either alone or after a prefix
// naming the operation.
const std::string kPoisoned = "poisoned lock: another task failed inside";

// Starting the supervisor succeeds even though the lock is already poisoned. The failure arises
// later on its own thread, so it can only be seen by polling the log.
TEST(PoisonedLocks, TheSupervisorStopsWithALogLine) {
  ServiceHarness h;
  poison(h.state->status);
  ASSERT_TRUE(supervise_daemon(h.app));
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.has_log("ERROR", "Supervisor stopped: " + kPoisoned); }));
}

// Standard error sent to a file that can be read while a detached thread may still be writing to it,
// which gtest's own capture cannot: it gives the text only once capturing has ended.
class StderrFile {
 public:
  // Flushing first sends text that is already buffered to the old target. Descriptor 2 belongs to
  // the whole process, so output from every thread goes to the file from here on.
  StderrFile() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    fd_ = ::mkstemp(path_);
    if (saved_ >= 0 && fd_ >= 0) ::dup2(fd_, 2);
  }
  // Puts the saved descriptor back before the file is closed and removed, also when a failing
  // ASSERT leaves the scope early.
  ~StderrFile() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(path_);
    }
  }
  // A copy would restore and close the same descriptors a second time.
  StderrFile(const StderrFile&) = delete;
  StderrFile& operator=(const StderrFile&) = delete;

  bool ok() const { return saved_ >= 0 && fd_ >= 0; }
  std::string text() const {
    // Opened anew on each call, so reading has its own position and does not move the one that
    // writers use.
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  // A writable array because mkstemp replaces the X characters in place; the finished name is used
  // again for reading and removing.
  char path_[32] = "/tmp/orvanta-stderr-XXXXXX";
  int saved_ = -1;
  int fd_ = -1;
};

TEST(PoisonedLocks, TheConnectionThreadEndsWithALineOnStandardError) {
  ServiceHarness h;
  poison(h.state->status);
  const std::string line = "Could not read daemon status: " + kPoisoned;
  std::string err;
  {
    StderrFile captured;
    ASSERT_TRUE(captured.ok()) << std::strerror(errno);
    ASSERT_TRUE(poll_atem_status(h.app));
    // The result is not checked here. The last text read stays in err, so the check after the
    // scope can both judge it and print it.
    ServiceHarness::eventually([&] { return (err = captured.text()).find(line) != std::string::npos; });
  }
  EXPECT_NE(err.find(line), std::string::npos) << err;
}

TEST(PoisonedLocks, AnObservationIsDroppedWithALineOnStandardError) {
  ServiceHarness h;
  poison(h.state->atem);
  ::testing::internal::CaptureStderr();
  // The observation is handled within the call, so gtest's own capture is enough here.
  observe_atem(h.app, AtemStatus{"mock", "connected", {}, {}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not record ATEM status: " + kPoisoned), std::string::npos) << err;
  // A dropped observation must not refresh the menu, as nothing has changed.
  EXPECT_EQ(*h.menu_refreshes, 0);
}

// Each part poisons a different lock on a new harness, so one failure cannot hide the next. Only
// the restart lock's error gets a prefix.
TEST(PoisonedLocks, RestartAndStopFailWithTheLockText) {
  {
    ServiceHarness h;
    poison(h.state->restart_lock);
    Status restarted = restart_daemon(h.app);
    ASSERT_FALSE(restarted);
    EXPECT_EQ(restarted.error(), "Cannot restart the daemon: " + kPoisoned);
  }
  {
    ServiceHarness h;
    poison(h.state->child);
    EXPECT_EQ(stop_daemon_for_restart(*h.state, h.app.timings()).error(), kPoisoned);
  }
  {
    ServiceHarness h;
    // With a plain Stopped status and the other locks intact, the restart gets as far as the ATEM
    // lock and fails there.
    ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("before")));
    poison(h.state->atem);
    EXPECT_EQ(restart_daemon(h.app).error(), kPoisoned);
  }
}

TEST(PoisonedLocks, AManualRestartRequestIsRefusedWithALogLine) {
  ServiceHarness h;
  poison(h.state->status);
  request_manual_restart(h.app);
  EXPECT_TRUE(h.has_log("ERROR", "Cannot request manual restart: " + kPoisoned));
  // The count stays at 0, so a refused request does not look like the user taking over.
  EXPECT_EQ(h.state->manual_restarts, 0u);
}

TEST(PoisonedLocks, AnUnreadableStatusBeforeARestartIsWrittenToStandardError) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");  // answers no HTTP, so the status request fails
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  ::testing::internal::CaptureStderr();
  Status restarted = restart_daemon(h.app);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The caller gets a short reason, while the details of the failed request go to standard error.
  EXPECT_EQ(restarted.error(), "Cannot restart: the current ATEM connection is unknown.");
  EXPECT_NE(err.find("Could not read the current ATEM status before restart: "), std::string::npos) << err;
}

}  // namespace
}  // namespace orvanta::service::test
