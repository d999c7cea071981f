#pragma once
// A Host that records what the Shell asked of it. "Main thread" jobs, and the exit handler of a
// request_exit, run at once on the caller's thread.
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace orvanta::testing {

struct EmittedEvent {
  std::string name;
  host::Json payload;
};

class FakeWindow : public host::Window {
 public:
  Status show() override {
    record("show");
    visible = true;
    return next();
  }
  Status unminimize() override {
    record("unminimize");
    return next();
  }
  Status set_focus() override {
    record("set_focus");
    return next();
  }
  Status hide() override {
    record("hide");
    visible = false;
    return next();
  }
  Status close() override;
  bool is_visible() const override { return visible; }
  void on_close_requested(std::function<bool()> handler) override { close_handler = std::move(handler); }
  void set_title(const std::string& text, bool is_modified) override {
    record("set_title " + text + (is_modified ? " (modified)" : ""));
    std::lock_guard lock(mutex_);
    title = text;
    modified = is_modified;
  }

  std::vector<std::string> calls() const;
  // The next window operation fails with this text (once).
  void fail_next(std::string message);

  std::function<bool()> close_handler;
  // Runs when a close went through, as the host's "last window closed".
  std::function<void()> closed_for_good;
  // Sees every call as it is recorded (the host's journal).
  std::function<void(const std::string&)> observer;
  std::atomic<bool> visible{true};
  std::atomic<bool> closed{false};
  std::string title = "Orvanta";
  bool modified = false;

 private:
  void record(const std::string& call);
  Status next();
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::optional<std::string> failure_;
};

class FakeDialogs : public host::Dialogs {
 public:
  void message(const std::string& title, const std::string& text, host::MessageLevel level) override;
  std::optional<std::string> pick_open(const std::vector<host::FileFilter>& filters) override;
  std::optional<std::string> pick_save(const std::string& default_path,
                                       const std::vector<host::FileFilter>& filters) override;

  struct Message {
    std::string title, text;
    host::MessageLevel level;
  };
  std::vector<Message> messages() const;
  std::optional<std::string> next_pick;  // what the next open/save dialog answers

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
};

class FakeOpener : public host::Opener {
 public:
  Status open_path(const std::string& path) override;
  Status open_url(const std::string& url) override;
  std::vector<std::string> opened() const;
  std::optional<std::string> failure;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

class FakeLoginItems : public host::LoginItems {
 public:
  Status enable() override {
    enabled = true;
    return success();
  }
  Status disable() override {
    enabled = false;
    return success();
  }
  Result<bool> is_enabled() override { return enabled.load(); }
  std::atomic<bool> enabled{false};
};

class FakeTray : public host::Tray {
 public:
  struct Icon {
    host::IconImage image;
    bool template_image = false;
    std::string tooltip;
    host::Menu menu;
  };

  Result<host::IconImage> load_image(const std::string& name) override;
  Status create(const std::string& id, const host::IconImage& image, bool template_image,
                const std::string& tooltip, const host::Menu& menu) override;
  bool exists(const std::string& id) const override;
  bool can_be_seen(const std::string& id) const override;
  Status set_menu(const std::string& id, const host::Menu& menu) override;
  Status set_tooltip(const std::string& id, const std::string& tooltip) override;
  Status remove(const std::string& id) override;
  std::optional<host::Menu> menu(const std::string& id) const;
  std::optional<Icon> icon(const std::string& id) const;
  int creations() const { return creations_; }
  std::vector<std::string> loaded_images() const;

  // Each step can be made to fail with a text; set_menu_failure stays until cleared.
  std::optional<std::string> load_failure;
  std::optional<std::string> creation_failure;
  std::optional<std::string> set_menu_failure;
  // Whether the system shows a tray area; without one an icon exists but cannot be seen.
  std::atomic<bool> tray_area{true};

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Icon> icons_;
  std::vector<std::string> loaded_;
  std::atomic<int> creations_{0};
};

class FakeHost : public host::Host {
 public:
  explicit FakeHost(const Timings& timings = Timings::standard());

  Status emit(const std::string& event, const host::Json& payload) override;
  host::Window* window(const std::string& label) override;
  void run_on_main_thread(std::function<void()> job) override;
  void run_on_main_thread_and_wait(std::function<void()> job) override;
  void request_exit(int code) override;
  bool page_can_answer() const override { return page_alive; }
  Status set_app_menu(const host::Menu& menu) override;
  void on_menu_event(std::function<void(const std::string&)> handler) override;
  host::Tray& tray() override { return tray_; }
  host::Dialogs& dialogs() override { return dialogs_; }
  host::Opener& opener() override { return opener_; }
  host::LoginItems& login_items() override { return login_items_; }

  std::vector<EmittedEvent> events() const;
  std::vector<EmittedEvent> events_named(const std::string& name) const;
  std::vector<int> exit_requests() const;
  // Window calls ("show", "hide", …), "emit {event}" and "exit {code}" in the order they happened.
  std::vector<std::string> journal() const;
  std::optional<host::Menu> app_menu() const;
  int app_menu_installs() const;
  // Delivers a menu event as the Qt layer would.
  void click_menu(const std::string& id);
  void remove_main_window() { has_window_ = false; }

  FakeWindow main_window;
  FakeTray tray_;
  FakeDialogs dialogs_;
  FakeOpener opener_;
  FakeLoginItems login_items_;
  // Answer for exit requests, as the application event callback decides; unset: record only.
  std::function<bool(int)> exit_handler;
  // False: the page never loaded or its render process ended.
  std::atomic<bool> page_alive{true};
  // The next emits fail with this text while it is set.
  std::optional<std::string> emit_failure;

 private:
  mutable std::mutex mutex_;
  std::vector<EmittedEvent> events_;
  std::vector<int> exit_requests_;
  std::vector<std::string> journal_;
  std::optional<host::Menu> app_menu_;
  int app_menu_installs_ = 0;
  std::function<void(const std::string&)> menu_handler_;
  bool has_window_ = true;
};

}  // namespace orvanta::testing
