/*
 * Each download the profile announces goes through take(), which cancels it unless
 * is_page_download accepts the addresses of the page and the download, then picks a path in the
 * folder and accepts it. The path sits in in_progress_ from before the acceptance until finished()
 * runs, because free_download_path has to know of names still being written. Refusals only reach
 * the log, while failures go through report_failure() to the log and a dialog.
 */
#include "host/qt/download_saver.h"

#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <system_error>

#include "host/page_downloads.h"
#include "host/qt/scheme_handler.h"

namespace orvanta::host::qt {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// A data: address can hold the whole file; the log needs only where it came from.
std::string address_for_log(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == "data" || scheme == "blob") return text(scheme) + ":…";
  // An address ending in "/a.json?k=1#x" is logged as ending in "/a.json"; a user name or password
  // in it is dropped too.
  return text(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo));
}

}  // namespace

DownloadSaver::DownloadSaver(QWebEngineProfile* profile, std::function<std::filesystem::path()> folder, Dialogs& dialogs,
                             LogLine log)
    : QObject(profile), folder_(std::move(folder)), dialogs_(dialogs), log_(std::move(log)) {
  connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::take);
}

std::filesystem::path DownloadSaver::user_download_folder() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
}

void DownloadSaver::take(QWebEngineDownloadRequest* download) {
  const QWebEnginePage* page = download->page();
  // A download without a page is judged with an empty page address.
  const std::string page_url = page ? text(page->url().toString()) : std::string();
  if (!is_page_download(kAppOrigin, page_url, text(download->url().toString()))) {
    log_(MessageLevel::Warning,
         "Refused a download of " + address_for_log(download->url()) + " that the Editor page did not start");
    download->cancel();
    return;
  }
  const std::filesystem::path folder = folder_();
  std::error_code error;
  if (folder.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else {
    // A folder that already exists sets no error, and the error_code overload reports failure
    // without throwing, so the test below covers both branches.
    std::filesystem::create_directories(folder, error);
  }
  if (error) {
    download->cancel();
    report_failure("the download folder " + folder.string() + " cannot be used (" + error.message() + ")");
    return;
  }
  const std::filesystem::path path =
      free_download_path(folder, plain_file_name(text(download->suggestedFileName())), in_progress_);
  in_progress_.insert(path);
  download->setDownloadDirectory(QString::fromStdString(folder.string()));
  download->setDownloadFileName(QString::fromStdString(path.filename().string()));
  // The path is captured by value because finished() needs the same key to erase. Connecting
  // before accept() means the end of the download cannot be missed, which would leave its name
  // reserved.
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
    if (download->isFinished()) finished(download, path);
  });
  download->accept();
}

void DownloadSaver::finished(QWebEngineDownloadRequest* download, const std::filesystem::path& path) {
  // Released on every outcome, so a failed or cancelled export does not block its name.
  in_progress_.erase(path);
  if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
    log_(MessageLevel::Info, "Saved the download at " + path.string());
    return;
  }
  const QString reason = download->interruptReasonString();
  report_failure(reason.isEmpty() ? std::string("the download was cancelled") : text(reason));
}

void DownloadSaver::report_failure(const std::string& reason) {
  const std::string message = "Could not export preset: " + reason;
  log_(MessageLevel::Warning, message);
  dialogs_.message("Orvanta", message, MessageLevel::Error);
}

}  // namespace orvanta::host::qt
