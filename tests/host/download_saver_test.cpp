// The Shell's download rule with a real (offscreen) web view: its own page's download lands in the
// download folder, never over an existing file; another page's download is refused; a folder that
// cannot be made is reported. Each outcome leaves its line for the log.
#include "host/qt/download_saver.h"

#include <gtest/gtest.h>

#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <fstream>
#include <memory>
#include <sstream>

#include "fake_host.h"
#include "file_text.h"
#include "host/qt/scheme_handler.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace orvanta::host::qt {
namespace {

namespace fs = std::filesystem;

using orvanta::testing::slurp;

std::string js_text(const std::string& text) { return "'" + text + "'"; }

class DownloadSaverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orvanta::testing::ensure_qt_application(); }

  void SetUp() override {
    // Off the record: nothing of the profile outlives the test.
    profile = std::make_unique<QWebEngineProfile>();
    profile->installUrlSchemeHandler(kScheme, new SchemeHandler(profile.get()));
    new DownloadSaver(
        profile.get(), [this] { return folder; }, dialogs,
        [this](MessageLevel level, const std::string& message) { logged.push_back({level, message}); });
    QObject::connect(profile.get(), &QWebEngineProfile::downloadRequested, [this](QWebEngineDownloadRequest* d) {
      requests.push_back(d);
    });
    page = std::make_unique<QWebEnginePage>(profile.get());
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, [this](bool ok) { loaded = ok ? 1 : -1; });
  }

  void TearDown() override {
    page.reset();
    profile.reset();
  }

  void open(const QUrl& url) {
    loaded = 0;
    page->load(url);
    ASSERT_TRUE(orvanta::testing::run_event_loop_until([this] { return loaded != 0; }));
    ASSERT_EQ(loaded, 1) << url.toString().toStdString();
  }

  // Offers one file from the page and waits until the web view has settled the download.
  void offer(const std::string& name, const std::string& text) {
    const std::size_t before = requests.size();
    page->runJavaScript(QString::fromStdString("offer(" + js_text(name) + ", " + js_text(text) + ")"));
    ASSERT_TRUE(orvanta::testing::run_event_loop_until([&] {
      return requests.size() > before && (requests.back()->isFinished() || dialogs.messages().size() > 0);
    }));
  }

  orvanta::testing::TempDir home{"orvanta-downloads"};
  fs::path folder = home / "Downloads";
  orvanta::testing::FakeDialogs dialogs;
  struct LogLine {
    MessageLevel level;
    std::string message;
  };
  std::vector<LogLine> logged;  // the saver runs on the main thread only
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<QWebEnginePage> page;
  std::vector<QWebEngineDownloadRequest*> requests;
  int loaded = 0;
};

TEST_F(DownloadSaverTest, ThePagesOwnDownloadLandsInTheFolderAndNeverOverwrites) {
  ASSERT_NO_FATAL_FAILURE(open(QUrl("orvanta://app/download.html")));
  ASSERT_FALSE(fs::exists(folder)) << "the folder is made when the first download comes";
  ASSERT_NO_FATAL_FAILURE(offer("Layout-14-03-27.json", "{\"first\": 1}"));
  EXPECT_EQ(requests.back()->state(), QWebEngineDownloadRequest::DownloadCompleted);
  EXPECT_EQ(slurp(folder / "Layout-14-03-27.json"), "{\"first\": 1}");

  ASSERT_NO_FATAL_FAILURE(offer("Layout-14-03-27.json", "{\"second\": 2}"));
  EXPECT_EQ(slurp(folder / "Layout-14-03-27.json"), "{\"first\": 1}");
  EXPECT_EQ(slurp(folder / "Layout-14-03-27 (1).json"), "{\"second\": 2}");
  EXPECT_TRUE(dialogs.messages().empty());
  ASSERT_TRUE(orvanta::testing::run_event_loop_until([this] { return logged.size() >= 2; }));
  ASSERT_EQ(logged.size(), 2u);
  const char* saved[] = {"Layout-14-03-27.json", "Layout-14-03-27 (1).json"};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(logged[i].level, MessageLevel::Info);
    EXPECT_EQ(logged[i].message, "Saved the download at " + (folder / saved[i]).string());
  }
}

TEST_F(DownloadSaverTest, ADownloadFromAnotherPageIsRefused) {
  // The page has another origin; it never reaches the network, its text is given here.
  page->setHtml(R"(<script>
    function offer(name, text) {
      const link = document.createElement('a');
      link.href = 'data:application/json,' + encodeURIComponent(text);
      link.download = name;
      document.body.appendChild(link);
      link.click();
    }</script>)",
                QUrl("http://127.0.0.1/"));
  ASSERT_TRUE(orvanta::testing::run_event_loop_until([this] { return loaded != 0; }));
  ASSERT_NO_FATAL_FAILURE(offer("Other.json", "{}"));
  EXPECT_EQ(requests.back()->state(), QWebEngineDownloadRequest::DownloadCancelled);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(dialogs.messages().empty());
  // The address is cut to its scheme: a data: address would put the whole file in the log.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, MessageLevel::Warning);
  EXPECT_EQ(logged[0].message, "Refused a download of data:… that the Editor page did not start");
}

TEST_F(DownloadSaverTest, AFolderThatCannotBeMadeIsReportedInADialog) {
  std::ofstream(home / "Downloads") << "a file where the folder should be";
  folder = home / "Downloads" / "Orvanta";
  ASSERT_NO_FATAL_FAILURE(open(QUrl("orvanta://app/download.html")));
  ASSERT_NO_FATAL_FAILURE(offer("Wide.json", "{}"));
  const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Orvanta");
  EXPECT_EQ(messages[0].text.rfind("Could not export preset: ", 0), 0u) << messages[0].text;
  EXPECT_NE(messages[0].text.find(folder.string()), std::string::npos) << messages[0].text;
  EXPECT_EQ(messages[0].level, MessageLevel::Error);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, MessageLevel::Warning);
  EXPECT_EQ(logged[0].message, messages[0].text);
}

}  // namespace
}  // namespace orvanta::host::qt
