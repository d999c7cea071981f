#include "host/qt/main_window.h"

#include <QCloseEvent>
#include <QWebEngineView>

namespace orvanta::host::qt {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), view_(new QWebEngineView(this)) {
  setWindowTitle("Orvanta");
  setCentralWidget(view_);
  resize(800, 600);
}

Status MainWindow::show() {
  QMainWindow::show();
  return success();
}

Status MainWindow::unminimize() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  return success();
}

Status MainWindow::set_focus() {
  raise();
  activateWindow();
  return success();
}

Status MainWindow::hide() {
  QMainWindow::hide();
  return success();
}

Status MainWindow::close() {
  // The close event runs the handler; a prevented close is not a failure of the request itself.
  QMainWindow::close();
  return success();
}

bool MainWindow::is_visible() const { return isVisible(); }

void MainWindow::set_title(const std::string& title, bool modified) {
  // "[*]" is where Qt draws the unsaved mark; on macOS it marks the close button instead.
  setWindowTitle(QString::fromStdString(title) + QStringLiteral("[*]"));
  setWindowModified(modified);
}

WindowPlace MainWindow::place() const {
  const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  return {{normal.x(), normal.y(), normal.width(), normal.height()}, isMaximized()};
}

void MainWindow::set_place(const WindowPlace& place) {
  setGeometry(place.area.x, place.area.y, place.area.width, place.area.height);
  if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (close_handler_ && !close_handler_()) {
    event->ignore();
    return;
  }
  event->accept();
  Q_EMIT closedForGood();
}

}  // namespace orvanta::host::qt
