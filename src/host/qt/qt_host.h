#pragma once
// The framework on Qt: the application object, the main window with its web view and bridge, menus,
// tray, dialogs, opener, and the application events (reopen, preventable exit, exit).
#include <QObject>
#include <QPointer>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>

#include "host/host.h"
#include "host/qt/bridge.h"
#include "host/qt/main_window.h"

class QSystemTrayIcon;
class QWebEngineProfile;

namespace orvanta::host::qt {

class QtDialogs : public Dialogs {
 public:
  void message(const std::string& title, const std::string& text, MessageLevel level) override;
  std::optional<std::string> pick_open(const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_save(const std::string& default_path, const std::vector<FileFilter>& filters) override;
};

class QtOpener : public Opener {
 public:
  Status open_path(const std::string& path) override;
  Status open_url(const std::string& url) override;
};

class QtTray : public Tray {
 public:
  explicit QtTray(std::function<void(const std::string&)> on_menu) : on_menu_(std::move(on_menu)) {}
  Result<IconImage> load_image(const std::string& name) override;
  // Created even while the system shows no tray area (a panel not up yet): Qt docks the icon once one
  // appears. can_be_seen tells the two apart.
  Status create(const std::string& id, const IconImage& image, bool template_image, const std::string& tooltip,
                const Menu& menu) override;
  bool exists(const std::string& id) const override;
  bool can_be_seen(const std::string& id) const override;
  Status set_menu(const std::string& id, const Menu& menu) override;
  Status set_tooltip(const std::string& id, const std::string& tooltip) override;
  Status remove(const std::string& id) override;

 private:
  std::function<void(const std::string&)> on_menu_;
  std::map<std::string, QSystemTrayIcon*> icons_;
};

class QtHost : public QObject, public Host {
  Q_OBJECT
 public:
  // `login_items` is the platform's facility; the host keeps it for the life of the process. `log`
  // takes the host's own lines for the Shell's log, from any thread.
  QtHost(const Timings& timings, std::unique_ptr<LoginItems> login_items, LogLine log);
  ~QtHost() override;

  Status emit(const std::string& event, const Json& payload) override;
  Window* window(const std::string& label) override;
  void run_on_main_thread(std::function<void()> job) override;
  void run_on_main_thread_and_wait(std::function<void()> job) override;
  void request_exit(int code) override;
  bool page_can_answer() const override { return page_loaded_; }
  Status set_app_menu(const Menu& menu) override;
  void on_menu_event(std::function<void(const std::string& id)> handler) override;
  Tray& tray() override { return tray_; }
  Dialogs& dialogs() override { return dialogs_; }
  Opener& opener() override { return opener_; }
  LoginItems& login_items() override { return *login_items_; }

  // Creates the window (not yet shown) with a persistent web profile under `profile_dir`.
  void create_main_window(const std::filesystem::path& profile_dir, BridgeServices services);
  // Starts loading the Editor page from the compiled-in resources into the window, shown or not. The
  // page's commands reach the Shell only through the event loop.
  void load_editor_page();
  void show_main_window();
  // The available area of every screen the desktop has now, in logical pixels.
  std::vector<Area> screen_areas() const;
  // Where the main window stands now; none once it is gone.
  std::optional<WindowPlace> main_window_place() const;
  // Before the window is shown: where it opens.
  void place_main_window(const WindowPlace& place);
  void set_app_event_handlers(AppEventHandlers handlers) { handlers_ = std::move(handlers); }
  // Tears the page and its profile down; the engine writes their storage out on its own threads.
  void release_web_engine();
  // The last call before the process ends while the pools may still hold workers: releases the web
  // engine, then runs Qt's exit routines, the web engine's own shutdown among them, which waits for
  // that writing. Without it the page's local storage written in the last seconds before a quit
  // could be lost. Nothing may use the web engine afterwards.
  void shut_down_web_engine();
  // SIGINT and SIGTERM become exit requests, so they pass through the same clean shutdown.
  void route_termination_signals();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void deliver_menu_event(const std::string& id);
  void window_closed();

  QtDialogs dialogs_;
  QtOpener opener_;
  QtTray tray_;
  std::unique_ptr<LoginItems> login_items_;
  LogLine log_;
  AppEventHandlers handlers_;
  std::function<void(const std::string&)> menu_handler_;
  QPointer<MainWindow> window_;
  QWebEngineProfile* profile_ = nullptr;
  // Shared with the bridge; any thread that emits an event goes through it.
  std::shared_ptr<BridgeOutbox> outbox_ = std::make_shared<BridgeOutbox>();
  std::atomic<bool> exiting_{false};
  std::atomic<bool> page_loaded_{false};
};

}  // namespace orvanta::host::qt
