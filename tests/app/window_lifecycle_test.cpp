// Close and quit ask the Editor first: a close request becomes an event, an approved close hides while
// the menu-bar icon can be seen and otherwise lets exactly one close through, which ends the
// application through the held-back shutdown.
#include "app/window_lifecycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/app_menu.h"
#include "app/shell_state.h"
#include "app/startup.h"
#include "fake_host.h"
#include "service/daemon_state.h"

namespace orvanta::app {
namespace {

using namespace std::chrono_literals;

// Connects the fake window and host to the real close and exit handlers. The fixture keeps its own
// pointers to the two states it hands to app, so tests can read the flags that the code under test
// changes.
struct Lifecycle {
  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  AppHandle app{host};
  std::shared_ptr<CloseState> close = std::make_shared<CloseState>();
  std::shared_ptr<service::DaemonState> state;
  host::AppEventHandlers handlers;
  std::atomic<int> exits_passed{0};

  Lifecycle() {
    app.manage(close);
    auto client = service::ServiceClient::create(1s);
    state = std::make_shared<service::DaemonState>(std::filesystem::temp_directory_path(), *client);
    app.manage(state);
    handlers = make_app_event_handlers(app);
    host->exit_handler = [this](int code) {
      const bool allowed = handlers.exit_requested(code);
      if (allowed) ++exits_passed;
      return allowed;
    };
    EXPECT_TRUE(install_close_handler(app));
  }
  // A shutdown that began calls back into this fixture from its own thread; it must end first.
  ~Lifecycle() {
    // Without the check on quitting, a test that never began a shutdown would wait the full 10 s
    // here and then fail.
    if (state->quitting) EXPECT_TRUE(exit_passes_within(10s));
  }

  // As the window manager's close button does.
  bool user_closes() { return host->main_window.close_handler(); }

  void show_icon() {
    // ASSERT_TRUE returns from this helper only: a failed creation is recorded as a failure, but
    // the calling test goes on.
    ASSERT_TRUE(host->tray().create(host::kTrayIcon, host::IconImage{}, true, "Orvanta", host::Menu{}));
  }

  // Returns as soon as one exit has passed, so a true result does not rule out a second one; false
  // means the limit ran out.
  bool exit_passes_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (exits_passed == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    return exits_passed > 0;
  }

  std::size_t close_events() const { return host->events_named("native-close-requested").size(); }
};

TEST(CloseRequests, EachUnapprovedRequestAsksTheEditorAndClosesNothing) {
  Lifecycle l;
  EXPECT_FALSE(l.user_closes());
  EXPECT_FALSE(l.user_closes());
  // Two refused closes give two events: a request is not swallowed because an earlier one is still
  // unanswered.
  EXPECT_EQ(l.close_events(), 2u);
  EXPECT_TRUE(l.host->main_window.visible);
  EXPECT_FALSE(l.host->main_window.closed);
  EXPECT_TRUE(l.host->exit_requests().empty());

  // The refusal must not depend on the event being delivered. If it did, a failed send would close
  // the window without the Editor's answer.
  l.host->emit_failure = "no page";
  EXPECT_FALSE(l.user_closes()) << "a failure to send changes nothing";
  EXPECT_TRUE(l.host->main_window.visible);
}

TEST(ApproveClose, WithTheIconTheWindowHidesAndTheFlagIsLeftAlone) {
  Lifecycle l;
  l.show_icon();
  ASSERT_TRUE(approve_close(l.app));
  EXPECT_FALSE(l.host->main_window.visible);
  // Hiding does not go through the close handler, so nothing would consume an approval set here. A
  // flag left true would let the user's next close pass unasked, which the user_closes() call
  // below checks.
  EXPECT_FALSE(l.close->close_approved);
  ASSERT_TRUE(approve_close(l.app)) << "approving while hidden hides again";
  EXPECT_EQ(l.host->main_window.calls(), (std::vector<std::string>{"hide", "hide"}));
  EXPECT_FALSE(l.host->main_window.closed);
  EXPECT_FALSE(l.user_closes()) << "a later close request still asks";
  EXPECT_TRUE(l.host->exit_requests().empty());
}

TEST(ApproveClose, WithoutTheIconExactlyOneClosePassesAndTheShutdownEndsWithZero) {
  Lifecycle l;
  ASSERT_TRUE(approve_close(l.app));
  EXPECT_TRUE(l.host->main_window.closed);
  // approve_close approves and then closes the window; the close handler finds the approval,
  // clears it and lets that one close through without an event. That is why the event count is 0
  // here and rises to 1 only with the next, unapproved request.
  EXPECT_FALSE(l.close->close_approved) << "the close request consumed the approval";
  EXPECT_EQ(l.close_events(), 0u);
  EXPECT_FALSE(l.user_closes()) << "the next request asks again";
  EXPECT_EQ(l.close_events(), 1u);
  // The shutdown runs on its own thread, so exit_allowed and the second exit request can be relied
  // on only after this wait.
  ASSERT_TRUE(l.exit_passes_within(10s));
  EXPECT_TRUE(l.state->quitting);
  EXPECT_TRUE(l.state->exit_allowed);
  // The closed window's request, held back, then the shutdown thread's repeat.
  EXPECT_EQ(l.host->exit_requests(), (std::vector<int>{0, 0}));
}

TEST(ApproveClose, AnIconWithNoTrayAreaToShowItClosesInsteadOfHiding) {
  Lifecycle l;
  l.show_icon();
  // The icon still exists, but with no tray area it cannot be seen, and a hidden window would
  // leave the user nothing to bring it back with. The call list holding only "close" shows that no
  // hide was tried first.
  l.host->tray_.tray_area = false;
  ASSERT_TRUE(approve_close(l.app));
  EXPECT_TRUE(l.host->main_window.closed);
  EXPECT_EQ(l.host->main_window.calls(), std::vector<std::string>{"close"});
  ASSERT_TRUE(l.exit_passes_within(10s));
}

TEST(ApproveClose, AFailingCloseResetsTheFlagAndAnswersTheText) {
  Lifecycle l;
  // Without an icon the approval goes straight to closing, so the prepared failure hits the close
  // itself. An approval that survived it would let the next close pass unasked; the refused
  // user_closes() and its single event show that it was reset.
  l.host->main_window.fail_next("the window server refused");
  auto approved = approve_close(l.app);
  ASSERT_FALSE(approved);
  EXPECT_EQ(approved.error(), "the window server refused");
  EXPECT_FALSE(l.close->close_approved);
  EXPECT_FALSE(l.user_closes());
  EXPECT_EQ(l.close_events(), 1u);
  EXPECT_TRUE(l.host->exit_requests().empty());

  l.host->remove_main_window();
  EXPECT_EQ(approve_close(l.app).error(), "Main window is not available");
}

TEST(ShowTitle, TheTitleNamesTheShowAndMarksItsUnsavedChanges) {
  Lifecycle l;
  struct Case {
    const char* name;
    bool unsaved;
    const char* title;
  };
  // An empty name gives the bare "Orvanta" with no dash. Between the rows of the same name,
  // unsaved leaves the title text unchanged and shows only in the window's modified mark.
  const Case cases[] = {
      {"", false, "Orvanta"},
      {"Morning News", true, "Morning News \u2014 Orvanta"},
      {"Morning News", false, "Morning News \u2014 Orvanta"},
      {"", true, "Orvanta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(show_title(l.app, c.name, c.unsaved));
    EXPECT_EQ(l.host->main_window.title, c.title);
    EXPECT_EQ(l.host->main_window.modified, c.unsaved);
  }
  l.host->remove_main_window();
  EXPECT_EQ(show_title(l.app, "Morning News", false).error(), "Main window is not available");
}

TEST(ApproveClose, SwitchingTheIconChangesTheNextApproval) {
  Lifecycle l;
  l.show_icon();
  ASSERT_TRUE(approve_close(l.app));
  EXPECT_FALSE(l.host->main_window.visible);
  EXPECT_FALSE(l.host->main_window.closed);
  // Only the icon's removal separates the approval that hides from the one that closes, so
  // approve_close has to look at the tray on each call and cannot keep an earlier answer.
  ASSERT_TRUE(l.host->tray().remove(host::kTrayIcon));
  ASSERT_TRUE(approve_close(l.app));
  EXPECT_TRUE(l.host->main_window.closed);
}

TEST(Quit, FromAnyWindowStateTheWindowComesForwardBeforeTheEditorIsAsked) {
  // Both menu ids must lead to the same sequence, each checked on a fresh fixture so that the
  // journal starts empty.
  for (const char* id : {"app_quit", "tray_quit"}) {
    SCOPED_TRACE(id);
    Lifecycle l;
    l.host->main_window.visible = false;  // hidden or minimised: the same three calls bring it back
    handle_menu_event(l.app, id);
    // The journal holds window calls and events in one order, which proves that the window is in
    // front before the event goes out. Sent earlier, the event could have the Editor ask its
    // question in a window the user cannot see.
    EXPECT_EQ(l.host->journal(),
              (std::vector<std::string>{"show", "unminimize", "set_focus", "emit native-quit-requested"}));
    EXPECT_TRUE(l.host->main_window.visible);
    EXPECT_TRUE(l.host->exit_requests().empty()) << "only the Editor's approval quits";
  }
}

TEST(PageCannotAnswer, ACloseOrAQuitPassesWithoutAsking) {
  Lifecycle l;
  // With no live page nobody can approve, so holding the close back would leave a window that
  // cannot be closed. The handler lets it through at once and sends no event.
  l.host->page_alive = false;
  EXPECT_TRUE(l.user_closes());
  EXPECT_EQ(l.close_events(), 0u);

  // A separate fixture keeps the quit's journal and exit requests apart from the close above.
  Lifecycle q;
  q.host->page_alive = false;
  handle_menu_event(q.app, "app_quit");
  EXPECT_TRUE(q.host->events_named("native-quit-requested").empty());
  // The quit's request, held back, then the shutdown thread's repeat once the service has stopped; the
  // journal is read after that thread has finished, since it writes the second entry.
  ASSERT_TRUE(q.exit_passes_within(10s));
  EXPECT_EQ(q.host->journal(), (std::vector<std::string>{"show", "unminimize", "set_focus", "exit 0", "exit 0"}));
}

}  // namespace
}  // namespace orvanta::app
