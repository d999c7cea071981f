#include "host/qt/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "host/qt/download_saver.h"
#include "host/qt/menu_bar.h"
#include "host/qt/scheme_handler.h"

// Qt's own exit routines, which QCoreApplication's destructor runs. Not in Qt's public headers, but
// exported by QtCore under this name.
void qt_call_post_routines();

namespace orvanta::host::qt {

namespace {

// macOS hands addresses to Launch Services. Elsewhere xdg-open is the desktop's own opener; calling it
// directly works under every Qt platform plug-in, the offscreen one included, which has none.
bool open_with_system(const QUrl& url) {
#ifdef __APPLE__
  return QDesktopServices::openUrl(url);
#else
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromUtf8(url.toEncoded())});
#endif
}

QString filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) {
    QStringList patterns;
    for (const auto& ext : f.extensions) patterns << "*." + QString::fromStdString(ext);
    parts << QString::fromStdString(f.name) + " (" + patterns.join(' ') + ")";
  }
  return parts.join(";;");
}

QMessageBox::Icon icon_for(MessageLevel level) {
  switch (level) {
    case MessageLevel::Info: return QMessageBox::Information;
    case MessageLevel::Warning: return QMessageBox::Warning;
    case MessageLevel::Error: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the event loop reads the pipe.
  [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void QtDialogs::message(const std::string& title, const std::string& text, MessageLevel level) {
  auto show = [title, text, level] {
    auto* box = new QMessageBox(icon_for(level), QString::fromStdString(title), QString::fromStdString(text));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
  };
  QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

std::optional<std::string> QtDialogs::pick_open(const std::vector<FileFilter>& filters) {
  QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter_text(filters));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtDialogs::pick_save(const std::string& default_path, const std::vector<FileFilter>& filters) {
  QFileDialog dialog(nullptr, QString(), QString::fromStdString(default_path), filter_text(filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog leaves a typed name without its extension; with the suffix it also asks before
  // replacing an existing file under the completed name.
  if (!filters.empty() && !filters.front().extensions.empty())
    dialog.setDefaultSuffix(QString::fromStdString(filters.front().extensions.front()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

Status QtOpener::open_path(const std::string& path) {
  if (!open_with_system(QUrl::fromLocalFile(QString::fromStdString(path))))
    return fail("The system could not open " + path);
  return success();
}

Status QtOpener::open_url(const std::string& url) {
  if (!open_with_system(QUrl(QString::fromStdString(url)))) return fail("The system could not open " + url);
  return success();
}

Result<IconImage> QtTray::load_image(const std::string& name) {
  QImage loaded(QString::fromStdString(name));
  if (loaded.isNull()) return fail(name + " is not a readable image");
  const QImage rgba = loaded.convertToFormat(QImage::Format_RGBA8888);
  IconImage image{rgba.width(), rgba.height(), {}};
  image.rgba.reserve(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
  for (int y = 0; y < rgba.height(); ++y) {
    const auto* row = rgba.constScanLine(y);
    image.rgba.insert(image.rgba.end(), row, row + rgba.width() * 4);
  }
  return image;
}

Status QtTray::create(const std::string& id, const IconImage& image, bool template_image, const std::string& tooltip,
                      const Menu& menu) {
  if (icons_.count(id)) return success();
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return fail("the image has no pixels");
  const QImage picture = QImage(image.rgba.data(), image.width, image.height, image.width * 4,
                                QImage::Format_RGBA8888)
                             .copy();
  QIcon icon(QPixmap::fromImage(picture));
  icon.setIsMask(template_image);
  auto* tray = new QSystemTrayIcon(icon, qApp);
  icons_[id] = tray;
  tray->setToolTip(QString::fromStdString(tooltip));
  if (auto set = set_menu(id, menu); !set) {
    (void)remove(id);
    return set;
  }
#ifndef Q_OS_MACOS
  // Linux trays send a left click as an activation instead of opening the menu.
  QObject::connect(tray, &QSystemTrayIcon::activated, tray, [tray](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && tray->contextMenu()) tray->contextMenu()->popup(QCursor::pos());
  });
#endif
  tray->show();
  return success();
}

bool QtTray::exists(const std::string& id) const { return icons_.count(id) > 0; }

bool QtTray::can_be_seen(const std::string& id) const {
  if (!exists(id)) return false;
#ifdef Q_OS_MACOS
  return true;  // the menu bar is always there
#else
  return QSystemTrayIcon::isSystemTrayAvailable();
#endif
}

Status QtTray::set_menu(const std::string& id, const Menu& menu) {
  auto it = icons_.find(id);
  if (it == icons_.end()) return fail("There is no menu-bar icon " + id);
  auto* qmenu = new QMenu();
  fill_menu(qmenu, menu.items, nullptr, on_menu_);
  QMenu* old = it->second->contextMenu();
  it->second->setContextMenu(qmenu);
  if (old) old->deleteLater();
  return success();
}

Status QtTray::set_tooltip(const std::string& id, const std::string& tooltip) {
  auto it = icons_.find(id);
  if (it == icons_.end()) return fail("There is no menu-bar icon " + id);
  it->second->setToolTip(QString::fromStdString(tooltip));
  return success();
}

Status QtTray::remove(const std::string& id) {
  auto it = icons_.find(id);
  if (it == icons_.end()) return success();
  it->second->hide();
  if (QMenu* menu = it->second->contextMenu()) menu->deleteLater();
  it->second->deleteLater();
  icons_.erase(it);
  return success();
}

// The blocking pool is wide: the Editor asks check_daemon before each of its requests (every preset
// at once on start-up), and each may wait out a slow launch, so file work must not queue behind them.
QtHost::QtHost(const Timings& timings, std::unique_ptr<LoginItems> login_items, LogLine log)
    : Host(timings, 4, 32), tray_([this](const std::string& id) { deliver_menu_event(id); }),
      login_items_(std::move(login_items)), log_(std::move(log)) {
  QApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (handlers_.exiting) handlers_.exiting();
  });
}

QtHost::~QtHost() = default;

void QtHost::create_main_window(const std::filesystem::path& profile_dir, BridgeServices services) {
  window_ = new MainWindow();
  // A named profile keeps local storage across runs.
  profile_ = new QWebEngineProfile("orvanta", window_);
  profile_->setPersistentStoragePath(QString::fromStdString(profile_dir.string()));
  profile_->setCachePath(QString::fromStdString((profile_dir / "cache").string()));
  profile_->installUrlSchemeHandler(kScheme, new SchemeHandler(profile_));
  new DownloadSaver(profile_, &DownloadSaver::user_download_folder, dialogs_, log_);

  QWebEngineScript bootstrap;
  bootstrap.setName("orvanta-bridge");
  bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bootstrap.setWorldId(QWebEngineScript::MainWorld);
  bootstrap.setRunsOnSubFrames(false);
  bootstrap.setSourceCode(Bridge::bootstrap_script(services.update_host));
  profile_->scripts()->insert(bootstrap);

  auto* page = new QWebEnginePage(profile_, window_->view());
  auto* channel = new QWebChannel(page);
  auto* bridge = new Bridge(std::move(services), dialogs_, outbox_, channel);
  channel->registerObject("orvantaHost", bridge);
  page->setWebChannel(channel);
  window_->view()->setPage(page);
  // Whether anyone is there to answer a close or quit request.
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { page_loaded_ = ok; });
  connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { page_loaded_ = false; });
  connect(window_, &MainWindow::closedForGood, this, &QtHost::window_closed, Qt::QueuedConnection);
}

void QtHost::load_editor_page() {
  if (window_) window_->view()->setUrl(QUrl(QString(kAppOrigin) + "/index.html"));
}

void QtHost::show_main_window() {
  if (window_) window_->QMainWindow::show();
}

std::vector<Area> QtHost::screen_areas() const {
  std::vector<Area> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    areas.push_back({available.x(), available.y(), available.width(), available.height()});
  }
  return areas;
}

std::optional<WindowPlace> QtHost::main_window_place() const {
  if (!window_) return std::nullopt;
  return window_->place();
}

void QtHost::place_main_window(const WindowPlace& place) {
  if (window_) window_->set_place(place);
}

void QtHost::shut_down_web_engine() {
  release_web_engine();
  qt_call_post_routines();
}

void QtHost::release_web_engine() {
  if (!window_) return;
  delete window_.data();
  // The profile's storage is written on the engine's own threads; let the loop finish that work.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

Status QtHost::emit(const std::string& event, const Json& payload) {
  if (!outbox_->broadcast(event, payload)) return fail("The Editor page is not loaded");
  return success();
}

Window* QtHost::window(const std::string& label) {
  if (label != kMainWindow || !window_) return nullptr;
  return window_.data();
}

void QtHost::run_on_main_thread(std::function<void()> job) {
  if (QThread::currentThread() == qApp->thread()) {
    job();
    return;
  }
  QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
}

void QtHost::run_on_main_thread_and_wait(std::function<void()> job) {
  if (QThread::currentThread() == qApp->thread()) {
    job();
    return;
  }
  QMetaObject::invokeMethod(qApp, std::move(job), Qt::BlockingQueuedConnection);
}

void QtHost::request_exit(int code) {
  // Always through the event loop, so an exit asked for inside a command answers the command first.
  QMetaObject::invokeMethod(
      this, [this, code] {
        if (exiting_) return;
        if (handlers_.exit_requested && !handlers_.exit_requested(code)) return;
        exiting_ = true;
        QCoreApplication::exit(code);
      },
      Qt::QueuedConnection);
}

Status QtHost::set_app_menu(const Menu& menu) {
  if (!window_) return fail("Main window is not available");
  QMenuBar* bar = window_->menuBar();
  // clear() only detaches the old menus; they belong to the bar and would pile up with every rebuild.
  const QList<QAction*> old = bar->actions();
  bar->clear();
  for (QAction* action : old)
    if (QMenu* previous = action->menu()) previous->deleteLater();
  for (const auto& top : menu.items) {
    QMenu* qmenu = bar->addMenu(literal_label(top.label));
    qmenu->menuAction()->setMenuRole(QAction::NoRole);
    fill_menu(qmenu, top.children, window_->view(), [this](const std::string& id) { deliver_menu_event(id); });
  }
  return success();
}

void QtHost::on_menu_event(std::function<void(const std::string& id)> handler) { menu_handler_ = std::move(handler); }

void QtHost::deliver_menu_event(const std::string& id) {
  if (menu_handler_) menu_handler_(id);
}

void QtHost::window_closed() {
  // The last (only) window closed: the framework's exit request, held back like every other.
  if (!tray_.can_be_seen(kTrayIcon)) request_exit(0);
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  if (give_key_to_page(watched, event, window_.data())) return true;
  if (watched == qApp && event->type() == QEvent::Quit && !exiting_) {
    // The system's own quit (Dock, log out): hold it back and go through the clean shutdown.
    request_exit(0);
    return true;
  }
  if (watched == qApp && event->type() == QEvent::ApplicationActivate) {
    if (handlers_.reopen && window_ && !window_->isVisible()) handlers_.reopen();
  }
  return QObject::eventFilter(watched, event);
}

void QtHost::route_termination_signals() {
  if (::pipe(signal_pipe) != 0) {
    std::perror("Could not watch for termination signals");
    return;
  }
  ::fcntl(signal_pipe[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(signal_pipe[1], F_SETFD, FD_CLOEXEC);
  // A burst of signals must never block the handler on a full pipe; one byte waiting is enough.
  ::fcntl(signal_pipe[1], F_SETFL, ::fcntl(signal_pipe[1], F_GETFL) | O_NONBLOCK);
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(signal_pipe[0], buffer, sizeof buffer);
    request_exit(0);
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace orvanta::host::qt
