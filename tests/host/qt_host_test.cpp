// The Qt host's application events with a real (offscreen) window: every way the process is asked to
// end reaches the exit callback on the main thread, a held-back request keeps the loop running, and a
// request that passes ends the loop with its code.
#include "host/qt/qt_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace orvanta::host::qt {
namespace {

using namespace std::chrono_literals;

class QtHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensure_qt_application(); }

  void SetUp() override {
    host = std::make_shared<QtHost>(Timings::standard(), std::make_unique<testing::FakeLoginItems>(),
                                    [](MessageLevel, const std::string&) {});
    host->create_main_window(profile.path(), BridgeServices{});
    AppEventHandlers handlers;
    handlers.exit_requested = [this](int code) {
      requests.push_back({code, QThread::currentThread() == qApp->thread()});
      return allow_exit;
    };
    handlers.exiting = [this] { ++exiting_calls; };
    host->set_app_event_handlers(std::move(handlers));
  }

  void TearDown() override { host->release_web_engine(); }

  bool run_until(const std::function<bool()>& done, int* exit_code = nullptr) {
    return testing::run_event_loop_until(done, exit_code);
  }

  struct Request {
    int code;
    bool on_main_thread;
  };

  testing::TempDir profile{"orvanta-qt-host"};
  std::shared_ptr<QtHost> host;
  std::vector<Request> requests;
  bool allow_exit = false;
  int exiting_calls = 0;
};

TEST_F(QtHostTest, EveryExitRequestReachesTheCallbackOnTheMainThreadAndIsHeldBack) {
  Window* window = host->window(kMainWindow);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->show().ok());
  // The last window closing, the system's own quit, and a request from a pool thread.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(window->close().ok());
    QCoreApplication::quit();
    host->spawn([this] { host->request_exit(4); });
  });
  int code = 0;
  ASSERT_TRUE(run_until([&] { return requests.size() == 3; }, &code));
  EXPECT_EQ(code, -100) << "held-back requests must not end the event loop";
  std::vector<int> codes;
  for (const auto& r : requests) {
    codes.push_back(r.code);
    EXPECT_TRUE(r.on_main_thread);
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 4}));
  EXPECT_FALSE(window->is_visible());
}

TEST_F(QtHostTest, ARequestThatPassesEndsTheLoopWithItsCodeAndLaterOnesAreIgnored) {
  allow_exit = true;
  QTimer::singleShot(0, [&] {
    host->request_exit(7);
    host->request_exit(9);
  });
  int code = 0;
  // The loop must end by the host's own exit, not by the poll.
  ASSERT_TRUE(run_until([] { return false; }, &code));
  EXPECT_EQ(code, 7);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(exiting_calls, 1);
}

TEST_F(QtHostTest, AClosingHandlerThatRefusesKeepsTheWindowAndAsksForNoExit) {
  Window* window = host->window(kMainWindow);
  ASSERT_NE(window, nullptr);
  int asked = 0;
  window->on_close_requested([&] {
    ++asked;
    return false;
  });
  ASSERT_TRUE(window->show().ok());
  QTimer::singleShot(0, [&] {
    window->close().ok();
    window->close().ok();
  });
  ASSERT_TRUE(run_until([&] { return asked == 2; }));
  // Let anything the close might have queued run before looking.
  ASSERT_TRUE(run_until([n = 0]() mutable { return ++n > 5; }));
  EXPECT_TRUE(window->is_visible());
  EXPECT_TRUE(requests.empty());
}

}  // namespace
}  // namespace orvanta::host::qt
