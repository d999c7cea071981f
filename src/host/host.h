#pragma once
// The framework the Shell is written against. QtHost runs it for real; FakeHost (tests/support) records
// what was asked. Behaviour code only ever sees an AppHandle.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/facilities.h"
#include "host/menu_model.h"
#include "host/state_registry.h"
#include "common/result.h"
#include "util/thread_pool.h"
#include "util/timings.h"

namespace orvanta::host {

// Ordered, so results keep their members in the order the Editor's contract lists them.
using Json = nlohmann::ordered_json;

// Application-level events delivered on the main thread.
struct AppEventHandlers {
  std::function<void()> reopen;
  // Returns true to let the exit proceed, false to hold it back.
  std::function<bool(int code)> exit_requested;
  std::function<void()> exiting;
};

class Host {
 public:
  Host(const Timings& timings, unsigned task_workers, unsigned blocking_workers)
      : timings_(timings), tasks_("task", task_workers), blocking_("blocking", blocking_workers) {}
  virtual ~Host() = default;

  StateRegistry& registry() { return registry_; }
  const Timings& timings() const { return timings_; }
  void spawn(std::function<void()> job) { tasks_.post(std::move(job)); }
  void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }

  // Broadcast to every listener of the page; payload null means "none".
  virtual Status emit(const std::string& event, const Json& payload) = 0;
  virtual Window* window(const std::string& label) = 0;  // nullptr when there is none
  // Runs `job` on the main thread; from the main thread itself it runs at once.
  virtual void run_on_main_thread(std::function<void()> job) = 0;
  virtual void run_on_main_thread_and_wait(std::function<void()> job) = 0;
  virtual void request_exit(int code) = 0;
  // False while the Editor page cannot answer an event at all: it never loaded, or its render process
  // ended and no load has succeeded since.
  virtual bool page_can_answer() const = 0;
  virtual Status set_app_menu(const Menu& menu) = 0;
  virtual void on_menu_event(std::function<void(const std::string& id)> handler) = 0;
  virtual Tray& tray() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual Opener& opener() = 0;
  virtual LoginItems& login_items() = 0;

 private:
  StateRegistry registry_;
  Timings timings_;
  // Declared last: their workers are joined first, while everything they use still exists.
  ThreadPool tasks_;
  ThreadPool blocking_;
};

// Cheap to copy and safe to hand to any thread.
class AppHandle {
 public:
  AppHandle() = default;
  explicit AppHandle(std::shared_ptr<Host> host) : host_(std::move(host)) {}

  template <class T>
  bool manage(std::shared_ptr<T> value) const { return host_->registry().manage<T>(std::move(value)); }
  template <class T>
  std::shared_ptr<T> state() const { return host_->registry().get<T>(); }

  Status emit(const std::string& event, const Json& payload = nullptr) const { return host_->emit(event, payload); }
  Window* window(const std::string& label) const { return host_->window(label); }
  void run_on_main_thread(std::function<void()> job) const { host_->run_on_main_thread(std::move(job)); }
  void run_on_main_thread_and_wait(std::function<void()> job) const { host_->run_on_main_thread_and_wait(std::move(job)); }
  void request_exit(int code) const { host_->request_exit(code); }
  void spawn(std::function<void()> job) const { host_->spawn(std::move(job)); }
  void spawn_blocking(std::function<void()> job) const { host_->spawn_blocking(std::move(job)); }
  const Timings& timings() const { return host_->timings(); }
  Host& host() const { return *host_; }

 private:
  std::shared_ptr<Host> host_;
};

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kTrayIcon = "orvanta-tray";

}  // namespace orvanta::host
