/*
 * Checks how the editor window is brought to the front and how the app event handlers react, using
 * a FakeHost in place of a real window system. The fake's main window records its calls, can be
 * told to fail the next one and can be removed. Each case compares the recorded calls, the
 * returned error or the text on standard error.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "fake_host.h"

namespace orvanta::app {
namespace {

TEST(ShowEditor, ShowsUnminimisesAndFocusesInOrderAndStopsAtTheFirstFailure) {
  auto host = std::make_shared<testing::FakeHost>();
  AppHandle app(host);
  ASSERT_TRUE(show_editor(app).ok());
  EXPECT_EQ(host->main_window.calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));

  auto failing = std::make_shared<testing::FakeHost>();
  failing->main_window.fail_next("window server gone");
  auto shown = show_editor(AppHandle(failing));
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error(), "window server gone");
  // The failing call is recorded as well, so a lone "show" proves that the two later steps were
  // not tried.
  EXPECT_EQ(failing->main_window.calls(), std::vector<std::string>{"show"});

  auto windowless = std::make_shared<testing::FakeHost>();
  windowless->remove_main_window();
  EXPECT_EQ(show_editor(AppHandle(windowless)).error(), "Main window is not available");
}

TEST(AppEvents, ReopenShowsTheEditorOnlyWhileTheWindowIsHidden) {
  auto host = std::make_shared<testing::FakeHost>();
  AppHandle app(host);
  auto handlers = make_app_event_handlers(app);
  handlers.reopen();
  // The fake window starts out visible, so this first reopen must leave it alone.
  EXPECT_TRUE(host->main_window.calls().empty());
  host->main_window.visible = false;
  handlers.reopen();
  EXPECT_EQ(host->main_window.calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST(AppEvents, ReopenFailureGoesToStandardError) {
  auto host = std::make_shared<testing::FakeHost>();
  host->main_window.visible = false;
  host->main_window.fail_next("no display");
  auto handlers = make_app_event_handlers(AppHandle(host));
  ::testing::internal::CaptureStderr();
  handlers.reopen();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not reopen the editor: no display\n");
}

TEST(AppEvents, ExitPassesBeforeStartUpRegisteredTheServiceRecord) {
  auto host = std::make_shared<testing::FakeHost>();
  auto handlers = make_app_event_handlers(AppHandle(host));
  // Nothing has been registered with this app through manage(), so the handler has to cope without
  // a service record and let the exit through.
  EXPECT_TRUE(handlers.exit_requested(3));
}

}  // namespace
}  // namespace orvanta::app
