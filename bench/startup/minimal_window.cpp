// The baseline of the start-up benchmark: the least a Qt WebEngine program can do to show a page from
// its own URL scheme. The scheme is registered the way the Shell registers its own, and the page holds
// only the heading the benchmark waits for, two box tabs and a stage: a click on a tab or a press on
// the stage names that box in the heading, the two clicks the benchmark times.
//
// With MINIMAL_WINDOW_PAGES naming a folder, it serves that folder's files instead: the benchmark gives
// it the Editor's build, to tell what the page costs by itself from what the Shell adds to it.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kScheme[] = "minimal";

QByteArray mime_for(const QString& path) {
  if (path.endsWith(".js")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".svg")) return "image/svg+xml";
  return "text/html";
}

class PageHandler : public QWebEngineUrlSchemeHandler {
 public:
  PageHandler(QString folder, QObject* parent) : QWebEngineUrlSchemeHandler(parent), folder_(std::move(folder)) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    if (!folder_.isEmpty()) return serve_file(job);
    auto* body = new QBuffer(job);
    body->setData(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Minimal</title></head>"
        "<body><h2>Box 1</h2><div class=\"box-tabs\"><button>1</button><button>2</button></div>"
        "<div id=\"stage\" style=\"width:640px;height:360px;background:#0c151d\"></div><script>"
        "const heading=document.querySelector('h2');"
        "document.querySelector('.box-tabs').addEventListener('click',(e)=>{"
        "if(e.target.tagName==='BUTTON')heading.textContent='Box '+e.target.textContent;});"
        "document.getElementById('stage').addEventListener('pointerdown',()=>{heading.textContent='Box 1';});"
        "</script></body></html>");
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
  }

 private:
  void serve_file(QWebEngineUrlRequestJob* job) {
    const QString path = job->requestUrl().path();
    auto* file = new QFile(folder_ + path, job);
    if (path.contains("..") || !file->open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    job->reply(mime_for(path), file);
  }

  QString folder_;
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
  view.page()->profile()->installUrlSchemeHandler(kScheme,
                                                  new PageHandler(qEnvironmentVariable("MINIMAL_WINDOW_PAGES"), &app));
  view.resize(800, 600);
  view.setUrl(QUrl(QStringLiteral("minimal://app/index.html")));
  view.show();
  return QApplication::exec();
}
