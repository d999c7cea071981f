/*
 * Stands in for the desktop host in tests: the window, dialogs, opener and tray keep records of
 * what they are asked and answer with success or with a failure the test has set. FakeHost ties
 * them together, as window calls reach its journal through an observer and join the emitted events
 * and exit requests there, which lets a test check the order across them. Records are guarded by
 * mutexes, and observers and handlers run with the lock released, so they may call back into the
 * fakes. Main-thread jobs run at once on the calling thread.
 */
#include "fake_host.h"

namespace orvanta::testing {

Status FakeWindow::close() {
  record("close");
  // The call is recorded before the failure is looked at, so a failed close appears in calls() but
  // leaves visible and closed as they were.
  if (auto failed = next(); !failed) return failed;
  // Without a handler the close is approved. A handler that returns false keeps the window open,
  // yet the call still succeeds.
  if (!close_handler || close_handler()) {
    visible = false;
    closed = true;
    if (closed_for_good) closed_for_good();
  }
  return success();
}

std::vector<std::string> FakeWindow::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void FakeWindow::fail_next(std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One failure is held at a time: a second message set before the first is used replaces it.
  failure_ = std::move(message);
}

void FakeWindow::record(const std::string& call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  // The observer runs after the lock is released, so it can read calls() and already find this
  // call there.
  if (observer) observer(call);
}

Status FakeWindow::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A failure is used up by the call that takes it, so the one after succeeds again.
  if (!failure_) return success();
  std::string message = std::move(*failure_);
  failure_.reset();
  return fail(std::move(message));
}

void FakeDialogs::message(const std::string& title, const std::string& text, host::MessageLevel level) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back({title, text, level});
}

// The answer is not cleared, so open and save pickers alike return it until the test changes it;
// the filters play no part.
std::optional<std::string> FakeDialogs::pick_open(const std::vector<host::FileFilter>&) { return next_pick; }

std::optional<std::string> FakeDialogs::pick_save(const std::string&, const std::vector<host::FileFilter>&) {
  return next_pick;
}

std::vector<FakeDialogs::Message> FakeDialogs::messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

Status FakeOpener::open_path(const std::string& path) {
  // Unlike the window's failure, this one stays until the test clears it, and the refused path is
  // not recorded.
  if (failure) return fail(*failure);
  std::lock_guard<std::mutex> lock(mutex_);
  opened_.push_back(path);
  return success();
}

// Addresses go into the same list as paths, in the order of the calls.
Status FakeOpener::open_url(const std::string& url) { return open_path(url); }

std::vector<std::string> FakeOpener::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

Result<host::IconImage> FakeTray::load_image(const std::string& name) {
  if (load_failure) return fail(*load_failure);
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_.push_back(name);
  // A blank picture of the size real code would expect to handle: 36 by 36 pixels at 4 bytes each,
  // 5184 zero bytes.
  return host::IconImage{36, 36, std::vector<unsigned char>(36 * 36 * 4, 0)};
}

Status FakeTray::create(const std::string& id, const host::IconImage& image, bool template_image,
                        const std::string& tooltip, const host::Menu& menu) {
  if (creation_failure) return fail(*creation_failure);
  std::lock_guard<std::mutex> lock(mutex_);
  // A second create with the same id replaces the icon, and creations_ still goes up, so a
  // needless rebuild shows in the count.
  icons_[id] = Icon{image, template_image, tooltip, menu};
  ++creations_;
  return success();
}

bool FakeTray::exists(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return icons_.count(id) > 0;
}

// exists() takes the lock itself; holding it here as well would lock a plain std::mutex twice.
bool FakeTray::can_be_seen(const std::string& id) const { return tray_area && exists(id); }

Status FakeTray::set_menu(const std::string& id, const host::Menu& menu) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (set_menu_failure) return fail(*set_menu_failure);
  auto it = icons_.find(id);
  if (it == icons_.end()) return fail("No menu-bar icon " + id);
  it->second.menu = menu;
  return success();
}

Status FakeTray::set_tooltip(const std::string& id, const std::string& tooltip) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = icons_.find(id);
  if (it == icons_.end()) return fail("No menu-bar icon " + id);
  it->second.tooltip = tooltip;
  return success();
}

Status FakeTray::remove(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removing an icon that is not there succeeds too, unlike changing its menu or tooltip.
  icons_.erase(id);
  return success();
}

std::optional<host::Menu> FakeTray::menu(const std::string& id) const {
  // icon() returns a copy made under the lock, so the menu can be read here without holding it.
  auto found = icon(id);
  if (!found) return std::nullopt;
  return found->menu;
}

std::optional<FakeTray::Icon> FakeTray::icon(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = icons_.find(id);
  if (it == icons_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeTray::loaded_images() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loaded_;
}

// As the Qt host does: the last window closing asks for the exit, unless an icon keeps the
// application reachable.
FakeHost::FakeHost(const Timings& timings) : Host(timings, 4, 4) {
  // The journal gets each window call as it is recorded, so a close that is then refused or fails
  // is listed as well.
  main_window.observer = [this](const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.push_back(call);
  };
  // With no visible icon, an approved close leaves "close" and then "exit 0" in the journal. With
  // tray_area set and the icon created, only "close" is added.
  main_window.closed_for_good = [this] {
    if (!tray_.can_be_seen(host::kTrayIcon)) request_exit(0);
  };
}

Status FakeHost::emit(const std::string& event, const host::Json& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A failed emit leaves no trace in either the events or the journal.
  if (emit_failure) return fail(*emit_failure);
  events_.push_back({event, payload});
  journal_.push_back("emit " + event);
  return success();
}

host::Window* FakeHost::window(const std::string& label) {
  return (has_window_ && label == host::kMainWindow) ? &main_window : nullptr;
}

// The job has finished by the time either method returns, so tests need no event loop and see its
// effects at once.
void FakeHost::run_on_main_thread(std::function<void()> job) { job(); }
void FakeHost::run_on_main_thread_and_wait(std::function<void()> job) { job(); }

void FakeHost::request_exit(int code) {
  std::function<bool(int)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    exit_requests_.push_back(code);
    journal_.push_back("exit " + std::to_string(code));
    // The handler is copied under the lock and called after it, so it may emit or ask for another
    // exit without blocking on mutex_. The process itself is not ended.
    handler = exit_handler;
  }
  if (handler) handler(code);
}

Status FakeHost::set_app_menu(const host::Menu& menu) {
  std::lock_guard<std::mutex> lock(mutex_);
  app_menu_ = menu;
  ++app_menu_installs_;
  return success();
}

void FakeHost::on_menu_event(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // There is one handler at a time, and a later registration replaces the earlier one.
  menu_handler_ = std::move(handler);
}

void FakeHost::click_menu(const std::string& id) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = menu_handler_;
  }
  // A click before any handler is registered does nothing.
  if (handler) handler(id);
}

std::vector<EmittedEvent> FakeHost::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<EmittedEvent> FakeHost::events_named(const std::string& name) const {
  std::vector<EmittedEvent> out;
  // events() hands back a copy, so the search runs without the lock, and events emitted meanwhile
  // are not seen.
  for (auto& e : events())
    if (e.name == name) out.push_back(e);
  return out;
}

std::vector<int> FakeHost::exit_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exit_requests_;
}

std::vector<std::string> FakeHost::journal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return journal_;
}

int FakeHost::app_menu_installs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return app_menu_installs_;
}

std::optional<host::Menu> FakeHost::app_menu() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return app_menu_;
}

}  // namespace orvanta::testing
