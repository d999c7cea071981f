#pragma once
// Saves the page's own downloads (an exported preset) in the user's download folder and refuses
// every other download. Without this the web view drops them all, and "Export" would do nothing.
#include <QObject>

#include <filesystem>
#include <functional>
#include <set>

#include "host/host.h"

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace orvanta::host::qt {

class DownloadSaver : public QObject {
  Q_OBJECT
 public:
  // `folder` answers the download folder when a download starts; it is created when missing.
  // Saves, refusals and failures go to `log`; failures are shown through `dialogs` too, whose
  // messages do not block.
  DownloadSaver(QWebEngineProfile* profile, std::function<std::filesystem::path()> folder, Dialogs& dialogs,
                LogLine log);

  // The user's own download folder (~/Downloads, or what the desktop's user folders name).
  static std::filesystem::path user_download_folder();

 private:
  void take(QWebEngineDownloadRequest* download);
  void finished(QWebEngineDownloadRequest* download, const std::filesystem::path& path);
  void report_failure(const std::string& reason);

  std::function<std::filesystem::path()> folder_;
  Dialogs& dialogs_;
  LogLine log_;
  // Names handed to downloads still under way: a second export of the same name must not pick it too.
  std::set<std::filesystem::path> in_progress_;
};

}  // namespace orvanta::host::qt
