/*
 * Decides what happens when the user closes the window or quits. A close request is held back and
 * sent to the page as an event; the page's approval returns through approve_close, which either
 * hides the window or sets a one-use flag in CloseState and closes again. Quitting shows the
 * window and asks in the same way, but its approval does not pass through here. When the page
 * cannot answer, both go ahead unasked.
 */
#include "app/window_lifecycle.h"

#include <cstdio>

#include "app/shell_state.h"
#include "app/startup.h"
#include "logging/log.h"

namespace orvanta::app {

using logging::Level;

namespace {

// Nobody can approve while the page is gone (its render process ended, or it never loaded); the working
// copy lives in the service, so letting the request pass loses nothing, and refusing would leave the
// user no way out but killing the process.
bool page_cannot_answer(const AppHandle& app, const char* what) {
  if (app.host().page_can_answer()) return false;
  logging::log(Level::Warn, "host", std::string("The editor page cannot answer; ") + what + " without asking.");
  return true;
}

}  // namespace

bool menu_bar_icon_visible(const AppHandle& app) { return app.host().tray().can_be_seen(host::kTrayIcon); }

std::string window_title(const std::string& show_name) {
  if (show_name.empty()) return kAppName;
  return show_name + " \u2014 " + kAppName;
}

Status show_title(const AppHandle& app, const std::string& show_name, bool unsaved) {
  host::Window* window = app.window(host::kMainWindow);
  if (!window) return fail("Main window is not available");
  window->set_title(window_title(show_name), unsaved);
  return success();
}

Status install_close_handler(const AppHandle& app) {
  host::Window* window = app.window(host::kMainWindow);
  if (!window) return fail("Main window is not available");
  window->on_close_requested([app] {
    auto close = app.state<CloseState>();
    // The exchange reads and clears the flag in one step, so an approval is spent on the request
    // it lets through and the next close asks again.
    if (close && close->close_approved.exchange(false)) return true;
    if (page_cannot_answer(app, "the window closes")) return true;
    (void)app.emit("native-close-requested");
    return false;
  });
  return success();
}

Status approve_close(const AppHandle& app) {
  host::Window* window = app.window(host::kMainWindow);
  if (!window) return fail("Main window is not available");
  // A hidden window stays alive, so no close request has to pass and the flag is left alone.
  if (menu_bar_icon_visible(app)) return window->hide();
  auto close = app.state<CloseState>();
  if (!close) return fail("The close state is not available yet");
  // The flag must be set before close, since the handler checks it when the request arrives.
  close->close_approved = true;
  if (auto closed = window->close(); !closed) {
    // An unspent approval would let a later close through without asking.
    close->close_approved = false;
    return closed;
  }
  return success();
}

void request_quit(const AppHandle& app) {
  // The window comes first so that the user can see the Editor's question; if it cannot be shown,
  // the quit is dropped.
  if (auto shown = show_editor(app); !shown) {
    std::fprintf(stderr, "Could not request quit: %s\n", shown.error().c_str());
    return;
  }
  if (page_cannot_answer(app, "the application quits")) {
    app.request_exit(0);
    return;
  }
  if (auto sent = app.emit("native-quit-requested"); !sent)
    std::fprintf(stderr, "Could not request quit: %s\n", sent.error().c_str());
}

}  // namespace orvanta::app
