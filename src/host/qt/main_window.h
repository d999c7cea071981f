#pragma once
#include <QMainWindow>
#include <functional>

#include "host/facilities.h"

class QWebEngineView;

namespace orvanta::host::qt {

// The one window, "main": a web view filling it; every close request asks the Shell's handler first.
class MainWindow : public QMainWindow, public Window {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QWebEngineView* view() const { return view_; }

  Status show() override;
  Status unminimize() override;
  Status set_focus() override;
  Status hide() override;
  Status close() override;
  bool is_visible() const override;
  void on_close_requested(std::function<bool()> handler) override { close_handler_ = std::move(handler); }
  void set_title(const std::string& title, bool modified) override;

  // The normal (not maximised) inner area and the maximised state, as the next start should restore them.
  WindowPlace place() const;
  // Puts a window not yet shown at `place`; it shows maximised when the place says so.
  void set_place(const WindowPlace& place);

 Q_SIGNALS:
  void closedForGood();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWebEngineView* view_;
  std::function<bool()> close_handler_;
};

}  // namespace orvanta::host::qt
