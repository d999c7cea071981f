// The baseline of the start-up benchmark: the least a Qt WebEngine program can do to show a page from
// its own URL scheme. The scheme is registered the way the Shell registers its own, and the page holds
// only the heading the benchmark waits for.
#include <QApplication>
#include <QBuffer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kScheme[] = "minimal";

class PageHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* body = new QBuffer(job);
    body->setData("<!doctype html><html><head><meta charset=\"utf-8\"><title>Minimal</title></head>"
                  "<body><h2>Box 1</h2></body></html>");
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.page()->profile()->installUrlSchemeHandler(kScheme, new PageHandler(&app));
  view.resize(800, 600);
  view.setUrl(QUrl(QStringLiteral("minimal://app/index.html")));
  view.show();
  return QApplication::exec();
}
