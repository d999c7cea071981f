#pragma once
// The page's side of the Shell: one QObject on a QWebChannel, wrapped by the injected script into
// window.__ORVANTA__. Every call carries an id; its answer comes back through `settled`.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/facilities.h"
#include "util/result.h"

namespace orvanta::host::qt {

struct BridgeServices {
  // Runs a command; `reply` may be called from any thread, exactly once.
  std::function<void(const std::string& command, const nlohmann::ordered_json& args,
                     std::function<void(Result<nlohmann::ordered_json>)> reply)>
      invoke;
  // A path the user picked in a dialog becomes readable and savable for the rest of the run.
  std::function<void(const std::string& path)> allow_path;
  std::function<bool(const std::string& path)> path_allowed;
};

class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(BridgeServices services, Dialogs& dialogs, QObject* parent = nullptr);

  // Safe from any thread.
  void broadcast(const std::string& event, const nlohmann::ordered_json& payload);

  // The script injected before any page script: defines window.__ORVANTA__.
  static QString bootstrap_script();

 public Q_SLOTS:
  void invoke(int id, const QString& command, const QString& args_json);
  void pickOpen(int id, const QString& options_json);
  void pickSave(int id, const QString& options_json);
  void readTextFile(int id, const QString& path);

 Q_SIGNALS:
  void settled(int id, bool ok, const QString& json);
  void eventEmitted(const QString& name, const QString& payload_json);

 private:
  void answer(int id, Result<nlohmann::ordered_json> result);

  BridgeServices services_;
  Dialogs& dialogs_;
};

}  // namespace orvanta::host::qt
