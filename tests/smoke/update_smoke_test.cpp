// The real Shell's update feed and download page, with the update host pointed at a feed server of the
// test on loopback and the system's opener replaced by a stand-in that records what it was handed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

// Each test gets its own HTTP server on a loopback port, run on a separate thread and answering
// every GET with feed_body. A test puts feed_host() into shell.env before the Shell starts,
// because start() builds the child's environment once. It then compares what the page reports with
// what the server and the opener script recorded.
class UpdateSmoke : public SmokeHome {
 protected:
  UpdateSmoke() : SmokeHome("orvanta-update-smoke") {}

  void SetUp() override {
    SmokeHome::SetUp();
    // Runs on the server's side, not the test's thread. The path is stored before the count rises,
    // so a test that has seen the count go up finds that request's path, or a later one, in
    // last_path().
    feed_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(path_mutex_);
        last_path_ = req.path;
      }
      ++feed_requests;
      res.set_content(feed_body, "application/json");
    });
    // Binding happens before the thread starts, so the port is already known when a test calls
    // feed_host().
    port_ = feed_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    serving_ = std::thread([this] { feed_.listen_after_bind(); });
    while (!feed_.is_running()) std::this_thread::sleep_for(1ms);
  }
  void TearDown() override {
    // stop() makes listen_after_bind() return, which lets join() finish. The thread has to be
    // joined before the fixture goes, since the handler uses its members and destroying a joinable
    // std::thread terminates the program.
    feed_.stop();
    serving_.join();
    SmokeHome::TearDown();
  }

  std::string feed_host() const { return "127.0.0.1:" + std::to_string(port_); }

  // Puts an xdg-open first on the Shell's PATH that only appends its argument to a file.
  void install_opener_stand_in(ShellProcess& shell) {
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    const fs::path script = bin / "xdg-open";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it can be run. Appending with >> keeps every call: a second opening would add a second line
    // and fail the exact comparisons below.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_file().string() << "'\n";
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    shell.env["PATH"] = bin.string() + ":" + (path ? path : "/usr/bin:/bin");
  }
  fs::path opened_file() const { return home / "opened.txt"; }
  // Gives an empty string while the file does not exist yet, which is what the tests poll on.
  std::string opened() const {
    std::ifstream in(opened_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  httplib::Server feed_;
  std::thread serving_;
  int port_ = 0;
  // The handler reads this without a lock, so a test that wants another body sets it before
  // starting the Shell.
  std::string feed_body = R"({"version": "9.0.0"})";
  std::atomic<int> feed_requests{0};
  // The path of the last request; the server's thread writes it.
  std::string last_path() {
    std::lock_guard<std::mutex> lock(path_mutex_);
    return last_path_;
  }

 private:
  std::mutex path_mutex_;
  std::string last_path_;
};

TEST_F(UpdateSmoke, TheBridgeFetchesTheConfiguredFeedAndOpensOnlyItsDownloadPage) {
  ShellProcess shell(kShell, home);
  shell.env["ORVANTA_UPDATE_HOST"] = feed_host();
  install_opener_stand_in(shell);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));

  EXPECT_EQ(page.evaluate("window.__ORVANTA__.updateHost").value, feed_host());
  Evaluation feed = page.evaluate("window.__ORVANTA__.fetchUpdateFeed()");
  ASSERT_TRUE(feed.ok) << feed.value;
  // The body arrives as unparsed text, next to the HTTP status.
  EXPECT_EQ(feed.value, (json{{"status", 200}, {"body", feed_body}}));
  EXPECT_EQ(last_path(), "/orvanta/latest.json");

  Evaluation opened_page = page.evaluate("window.__ORVANTA__.openUpdatePage()");
  ASSERT_TRUE(opened_page.ok) << opened_page.value;
  // The opener is a separate process, so its line may land after the bridge has answered.
  EXPECT_TRUE(eventually([&] { return !opened().empty(); }, 10s)) << shell.stderr_text();
  EXPECT_EQ(opened(), "http://" + feed_host() + "/orvanta\n");
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

TEST_F(UpdateSmoke, AHostThatIsMoreThanAHostAndPortIsNeverAsked) {
  ShellProcess shell(kShell, home);
  // The part before the slash is the live feed server, so a request sent despite the bad host
  // would probably show up in feed_requests.
  shell.env["ORVANTA_UPDATE_HOST"] = feed_host() + "/elsewhere";
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  Evaluation feed = page.evaluate("window.__ORVANTA__.fetchUpdateFeed()");
  EXPECT_FALSE(feed.ok);
  EXPECT_EQ(feed.value, "The update host \"" + feed_host() + "/elsewhere\" is not a host name or address with an optional port");
  EXPECT_EQ(feed_requests, 0);
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

const std::string kNoticeShown =
    "[...document.querySelectorAll('[role=status] p')]"
    ".some(p => p.textContent === 'An update is available. Download Orvanta 9.0.0.')";

TEST_F(UpdateSmoke, ThePageTellsOfANewerVersionOnceAndItsButtonOpensTheDownloadPage) {
  ShellProcess shell(kShell, home);
  shell.env["ORVANTA_UPDATE_HOST"] = feed_host();
  install_opener_stand_in(shell);
  DevToolsClient page;
  // With the notice as the load condition, open_shell_page itself waits up to 30 seconds for it to
  // appear.
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kNoticeShown));
  EXPECT_EQ(feed_requests, 1);
  EXPECT_EQ(last_path(), "/orvanta/latest.json");

  ASSERT_TRUE(page.evaluate(
                      "[...document.querySelectorAll('button')].find(b => b.textContent === 'Orvanta 9.0.0').click(), true")
                  .ok);
  EXPECT_TRUE(eventually([&] { return !opened().empty(); }, 10s)) << shell.stderr_text();
  EXPECT_EQ(opened(), "http://" + feed_host() + "/orvanta\n");
  EXPECT_EQ(feed_requests, 1) << "the automatic check is the only one";
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

TEST_F(UpdateSmoke, TheRunningVersionInTheFeedShowsNothing) {
  feed_body = std::string(R"({"version": ")") + ORVANTA_VERSION + "\"}";
  ShellProcess shell(kShell, home);
  shell.env["ORVANTA_UPDATE_HOST"] = feed_host();
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(
      open_shell_page(shell, page, "[...document.querySelectorAll('h2')].some(h => h.textContent === 'Box 1')"));
  // The count rises before the response is filled in, so reaching 1 shows only that the feed was
  // asked, hence the pause that follows.
  ASSERT_TRUE(eventually([&] { return feed_requests == 1; }, 20s));
  // The answer has reached the page well within this; a notice would be rendered by then.
  page.evaluate("new Promise(resolve => setTimeout(resolve, 1000))");
  EXPECT_EQ(page.evaluate("document.querySelector('.update-notice') === null").value, true);
  EXPECT_EQ(page.evaluate("document.body.innerText.includes('An update is available')").value, false);
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

}  // namespace
}  // namespace orvanta::smoke
