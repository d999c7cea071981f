/*
 * Serves pages of the application's own scheme out of Qt resources. register_app_scheme() declares
 * to the engine how it should treat the scheme; later requestStarted() ends each request either
 * with a failure or with a reply read from a QFile, its content type chosen by mime_for().
 */
#include "host/qt/scheme_handler.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace orvanta::host::qt {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

QByteArray mime_for(const QString& path) {
  // Browsers refuse module scripts without a JavaScript type, so common web types are fixed here
  // and don't depend on the MIME database.
  if (path.endsWith(".js") || path.endsWith(".mjs")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".svg")) return "image/svg+xml";
  if (path.endsWith(".json")) return "application/json";
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != "app") {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QString path = url.path();
  if (path.isEmpty() || path == "/") path = "/index.html";
  // QUrl has already normalised "..": a path can only name a file under :/editor.
  auto* file = new QFile(":/editor" + path, job);
  if (path.contains("..") || !file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The file is a child of the job, so it outlives this call while the engine still reads from it.
  job->reply(mime_for(path), file);
}

}  // namespace orvanta::host::qt
