#include "app/run.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/shell_state.h"
#include "app/startup.h"
#include "common/app_data_dir.h"
#include "documents/show_file.h"
#include "documents/state.h"
#include "documents/window_place.h"
#include "host/login_items.h"
#include "host/qt/app_icon.h"
#include "host/qt/qt_host.h"
#include "host/qt/scheme_handler.h"
#include "host/qt/single_instance.h"
#include "logging/log.h"
#include "update/update_feed.h"
#include "update/update_host.h"
#include "util/paths.h"

namespace orvanta::app {

namespace {

// The web engine's sandbox refuses to start as root; only then is it turned off.
void configure_web_engine() {
  if (::geteuid() != 0) return;
  std::string flags;
  if (const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) flags = given;
  if (flags.find("--no-sandbox") == std::string::npos) flags += (flags.empty() ? "" : " ") + std::string("--no-sandbox");
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

std::string compiled_in_update_host() {
  QFile file(":/resources/update-host.txt");
  if (!file.open(QIODevice::ReadOnly)) return "";
  return file.readAll().toStdString();
}

// The host's own lines reach the log under its source name.
logging::Level log_level(host::MessageLevel level) {
  switch (level) {
    case host::MessageLevel::Error: return logging::Level::Error;
    case host::MessageLevel::Warning: return logging::Level::Warn;
    case host::MessageLevel::Info: break;
  }
  return logging::Level::Info;
}

void log_host_line(host::MessageLevel level, const std::string& message) {
  logging::log(log_level(level), "host", message);
}

// The window icon's sizes, drawn from the compiled-in SVG; any thread.
Result<std::vector<QImage>> render_window_icon() {
  QFile file(QStringLiteral(":/resources/icons/") + kBundleId + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString().toStdString());
  auto images = host::qt::render_icon_sizes(file.readAll());
  if (images.empty()) return fail(file.fileName().toStdString() + " is not a valid SVG");
  return images;
}

// The window opens where it stood when the Shell last ended, if a screen still shows it; otherwise
// at the first launch's size, placed by the system.
void restore_window_place(host::qt::QtHost& host, const std::filesystem::path& file) {
  auto stored = documents::load_window_place(file);
  if (!stored) {
    logging::log(logging::Level::Warn, "host", stored.error());
    return;
  }
  if (!*stored) return;
  if (auto placed = documents::place_on_screens(**stored, host.screen_areas())) host.place_main_window(*placed);
}

void keep_window_place(const host::qt::QtHost& host, const std::filesystem::path& file) {
  const auto place = host.main_window_place();
  if (!place) return;
  if (auto saved = documents::save_window_place(file, *place); !saved)
    logging::log(logging::Level::Warn, "host", saved.error());
}

}  // namespace

int run(int argc, char** argv) {
  configure_web_engine();
  host::qt::register_app_scheme();
  QApplication::setApplicationName(kAppName);
  QApplication::setApplicationVersion(kAppVersion);
  QApplication::setOrganizationDomain("orvanta.app");
  QApplication qt_app(argc, argv);
  // The desktop entry, the icon theme's files and the Wayland app id all go by the bundle identifier.
  QGuiApplication::setDesktopFileName(kBundleId);
  // Drawn on a worker while the window and its page come up; the icon is only needed once it shows.
  auto icon = std::async(std::launch::async, render_window_icon);

  const auto env = current_environment();
  auto data_dir = app_data_dir(lookup_in(env));
  // A second launch hands over to the running Orvanta and ends before it touches the service's port.
  std::filesystem::path instance_socket;
  if (data_dir) {
    std::error_code ignored;  // a folder that cannot be made fails start-up below, with its message
    std::filesystem::create_directories(*data_dir, ignored);
    instance_socket = *data_dir / host::qt::kInstanceSocketName;
    switch (host::qt::hand_over_to_running_instance(instance_socket)) {
      case host::qt::HandOver::Done: return 0;
      case host::qt::HandOver::NoAnswer:
        std::fprintf(stderr, "Orvanta is already running but does not answer; quit it before starting it again.\n");
        return 1;
      case host::qt::HandOver::None: break;
    }
  }
  auto login_items = host::make_platform_login_items();
  if (!login_items) {
    std::fprintf(stderr, "%s\n", login_items.error().c_str());
    return 1;
  }
  auto host = std::make_shared<host::qt::QtHost>(Timings::standard(), std::move(*login_items), log_host_line);
  AppHandle app(host);

  // 1. CloseState comes first; the other shared state is registered by the set-up step.
  app.manage(std::make_shared<CloseState>());
  auto allowed = std::make_shared<documents::AllowedPaths>();
  app.manage(allowed);

  // 4. The command dispatcher.
  auto dispatcher = std::make_shared<Dispatcher>();
  register_all_commands(*dispatcher);

  // Later launches bring this window forward, from the tray too.
  host::qt::InstanceListener instances;
  if (!instance_socket.empty()) {
    if (auto listening = instances.listen(instance_socket, [app] {
          if (auto shown = show_editor(app); !shown)
            std::fprintf(stderr, "Could not show the editor for a second launch: %s\n", shown.error().c_str());
        });
        !listening)
      std::fprintf(stderr, "Could not listen for later launches: %s\n", listening.error().c_str());
  }

  // 5. The main window, not yet shown; its web profile lives in the application data directory.
  const std::filesystem::path profile_dir = data_dir ? *data_dir / "web" : std::filesystem::path();
  host::qt::BridgeServices services;
  services.invoke = [app, dispatcher](const std::string& command, const host::Json& args,
                                      std::function<void(Result<host::Json>)> reply) {
    dispatcher->dispatch(app, command, args, std::move(reply));
  };
  services.allow_path = [allowed](const std::string& path) { allowed->add(path); };
  services.path_allowed = [allowed](const std::string& path) { return allowed->contains(path); };
  services.read_file = [app](const std::string& path, std::function<void(Result<host::Json>)> reply) {
    app.spawn_blocking([path, reply = std::move(reply)] {
      auto text = documents::read_show_text(path);
      reply(text ? Result<host::Json>(host::Json(std::move(*text))) : Result<host::Json>(fail(text.error())));
    });
  };
  services.update_host = update::update_host_setting(compiled_in_update_host(), env);
  auto feed_requests = std::make_shared<update::UpdateFeedRequests>(app, services.update_host);
  services.fetch_update_feed = [feed_requests](std::function<void(Result<host::Json>)> reply) {
    feed_requests->answer(std::move(reply));
  };
  services.open_update_page = [app, update_host = services.update_host] {
    return update::open_update_page(app.host().opener(), update_host);
  };
  host->create_main_window(profile_dir, std::move(services));
  // The page loads in the engine's own processes while the set-up below runs on this thread. Its
  // commands wait for the event loop, by which time every shared state is registered.
  host->load_editor_page();
  host->set_app_event_handlers(make_app_event_handlers(app));
  host->route_termination_signals();

  // 3. The set-up step; a failure ends the process before any window is shown.
  if (auto started = run_startup(app, env); !started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (auto drawn = icon.get(); drawn)
    QApplication::setWindowIcon(host::qt::icon_from_images(*drawn));
  else
    std::fprintf(stderr, "Could not load the window icon: %s\n", drawn.error().c_str());
  const std::filesystem::path place_file = *data_dir / documents::kWindowPlaceFile;
  restore_window_place(*host, place_file);
  host->show_main_window();
  const int code = QApplication::exec();
  keep_window_place(*host, place_file);
  host->shut_down_web_engine();
  // The shutdown has already stopped the service; skip the rest of the teardown: the pools' workers
  // may still be parked in waits that no longer matter.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace orvanta::app
