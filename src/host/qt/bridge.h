#pragma once
// The page's side of the Shell: one QObject on a QWebChannel, wrapped by the injected script into
// window.__ORVANTA__. Every call carries an id; its answer comes back through `settled`.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/facilities.h"
#include "common/result.h"

namespace orvanta::host::qt {

struct BridgeServices {
  // Runs a command; `reply` may be called from any thread, exactly once.
  std::function<void(const std::string& command, const nlohmann::ordered_json& args,
                     std::function<void(Result<nlohmann::ordered_json>)> reply)>
      invoke;
  // A path the user picked in a dialog becomes readable and savable for the rest of the run.
  std::function<void(const std::string& path)> allow_path;
  std::function<bool(const std::string& path)> path_allowed;
  // Reads a picked file for the page off the main thread; `reply` may be called from any thread.
  std::function<void(const std::string& path, std::function<void(Result<nlohmann::ordered_json>)> reply)> read_file;
  // The update feed and the download page. The page names neither address: both come from the
  // update host setting, whose text the page sees as `updateHost`.
  std::function<void(std::function<void(Result<nlohmann::ordered_json>)> reply)> fetch_update_feed;
  std::function<Status()> open_update_page;
  std::string update_host;
};

class Bridge;

// The way into the page from any thread. Command answers arrive from the pools and events from the
// service threads, possibly while the window is being torn down at exit: once the bridge is gone,
// whatever still arrives is dropped instead of reaching a deleted object.
class BridgeOutbox {
 public:
  // False when there is no bridge (not created yet, or already destroyed).
  bool settle(int id, const Result<nlohmann::ordered_json>& result);
  bool broadcast(const std::string& event, const nlohmann::ordered_json& payload);

 private:
  friend class Bridge;
  std::mutex mutex_;
  Bridge* bridge_ = nullptr;
};

class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(BridgeServices services, Dialogs& dialogs, std::shared_ptr<BridgeOutbox> outbox, QObject* parent = nullptr);
  ~Bridge() override;

  // Safe from any thread.
  void broadcast(const std::string& event, const nlohmann::ordered_json& payload);

  // The script injected before any page script: defines window.__ORVANTA__.
  static QString bootstrap_script(const std::string& update_host);

 public Q_SLOTS:
  void invoke(int id, const QString& command, const QString& args_json);
  void pickOpen(int id, const QString& options_json);
  void pickSave(int id, const QString& options_json);
  void readTextFile(int id, const QString& path);
  void fetchUpdateFeed(int id);
  void openUpdatePage(int id);

 Q_SIGNALS:
  void settled(int id, bool ok, const QString& json);
  void eventEmitted(const QString& name, const QString& payload_json);

 private:
  void answer(int id, Result<nlohmann::ordered_json> result);

  BridgeServices services_;
  Dialogs& dialogs_;
  std::shared_ptr<BridgeOutbox> outbox_;
};

}  // namespace orvanta::host::qt
