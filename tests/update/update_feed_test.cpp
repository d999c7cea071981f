// The Shell's feed request against small HTTP servers on loopback: what passes through, and what the
// request refuses to do.
#include "update/update_feed.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "update/update_host.h"

namespace orvanta::update {
namespace {

using namespace std::chrono_literals;

// Runs one HTTP server per test on its own thread. The server is already listening when the test
// body starts, so each test registers its routes before it sends the first request.
class FeedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // The port is bound before this thread starts, so it is known at once. The loop below then
    // waits until the server runs, so that requests, and stop() in TearDown, meet a running
    // server.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  void TearDown() override {
    // Makes listen_after_bind return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(FeedServer, TheStatusAndBodyOfTheFeedPassThrough) {
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {
      {200, R"({"version": "9.0.0"})"},
      {404, "no feed here"},
      {500, ""},
      {200, std::string(kFeedBodyLimit, 'x')},  // exactly at the limit
  };
  // The one handler reads its case through this pointer, which is switched before each request.
  // Requests follow one another, so method and path belong to the latest one when they are
  // checked.
  const Case* current = nullptr;
  std::atomic<int> asked{0};
  std::string method, path;
  // Matches whatever path is asked for, so a wrong path shows up in the check on path and is not
  // mistaken for the 404 case.
  server_.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    ++asked;
    method = req.method;
    path = req.path;
    res.status = current->status;
    res.set_content(current->body, "application/json");
  });
  for (const auto& c : cases) {
    current = &c;
    auto answer = fetch_update_feed(host(), 5s);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body, c.body);
    EXPECT_EQ(method, "GET");
    EXPECT_EQ(path, "/orvanta/latest.json");
  }
  // Four cases, four requests: a silent retry, for instance after the 500, would raise the count.
  EXPECT_EQ(asked, 4);
}

TEST_F(FeedServer, ARedirectIsAnsweredNotFollowed) {
  std::atomic<int> elsewhere{0};
  server_.Get("/orvanta/latest.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/moved.json", 302);
  });
  // The target holds a valid feed, so a followed redirect would show as status 200 and as a count
  // of 1 in elsewhere.
  server_.Get("/moved.json", [&](const httplib::Request&, httplib::Response& res) {
    ++elsewhere;
    res.set_content(R"({"version": "9.0.0"})", "application/json");
  });
  auto answer = fetch_update_feed(host(), 5s);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 302);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(FeedServer, ABodyOverTheLimitIsRefusedWithOrWithoutItsLength) {
  // The smallest body that has to be refused; the pass-through test covers the one that is a byte
  // shorter.
  const std::string big(kFeedBodyLimit + 1, 'x');
  server_.Get("/orvanta/latest.json", [&](const httplib::Request& req, httplib::Response& res) {
    // One route serves both forms: set_content declares a Content-Length, while the chunked
    // provider sends the same bytes without one.
    if (req.has_param("chunked")) {
      res.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
        sink.write(big.data(), big.size());
        sink.done();
        return true;
      });
    } else {
      res.set_content(big, "application/json");
    }
  });
  auto declared = fetch_update_feed(host(), 5s);
  ASSERT_FALSE(declared);
  EXPECT_NE(declared.error().find("longer than 65536 bytes"), std::string::npos) << declared.error();

  // Without a declared length the limit holds while the body arrives.
  auto client = service::ServiceClient::create(5s);
  ASSERT_TRUE(client);
  // fetch_update_feed takes only a host and leaves no room for the query, so this request goes
  // through ServiceClient directly, with the same body limit.
  auto streamed = (*client)->get("http://" + host() + "/orvanta/latest.json?chunked=1",
                                 service::RequestRules{kFeedBodyLimit, "http"});
  ASSERT_FALSE(streamed);
  EXPECT_NE(streamed.error().find("longer than 65536 bytes"), std::string::npos) << streamed.error();
}

TEST(FeedRequest, AServerThatNeverAnswersEndsAtTheTimeOut) {
  // Listening but never accepting: the connection opens and the request is sent, but no answer comes.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back below; ntohs converts
  // it from network byte order for the host text.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string host = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  Timings shrunk;
  // The short time-out travels through the fake host, as UpdateFeedRequests is given only the app
  // handle and the address.
  shrunk.request_timeout = 300ms;
  auto fake = std::make_shared<testing::FakeHost>(shrunk);
  host::AppHandle app(fake);
  // The promise carries the result over from whichever thread runs the callback. The callback has
  // to run just once, since a second set_value throws.
  std::promise<Result<host::Json>> answered;
  // Read before the request starts, so the measured span covers the whole transfer and the lower
  // bound below can hold.
  const auto started = std::chrono::steady_clock::now();
  UpdateFeedRequests requests(app, host);
  requests.answer([&](Result<host::Json> result) { answered.set_value(std::move(result)); });
  auto outcome = answered.get_future();
  // The bounded wait turns a callback that never comes into a failed test instead of an endless
  // one.
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  const auto took = std::chrono::steady_clock::now() - started;
  auto result = outcome.get();
  ::close(fd);
  ASSERT_FALSE(result);
  // The text tells a time-out from other failures, such as a refused connection, which would give
  // an error as well.
  EXPECT_NE(result.error().find("Timeout was reached"), std::string::npos) << result.error();
  // The transfer's own millisecond clock may end it a fraction of a millisecond before ours reads 300.
  EXPECT_GE(took, 299ms);
  EXPECT_LT(took, 5s);
}

TEST_F(FeedServer, TheAnswerComesFromTheBlockingPoolAsStatusAndBody) {
  server_.Get("/orvanta/latest.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"version": "9.0.0"})", "application/json");
  });
  auto fake = std::make_shared<testing::FakeHost>();
  host::AppHandle app(fake);
  std::promise<std::pair<Result<host::Json>, std::thread::id>> answered;
  UpdateFeedRequests requests(app, host());
  requests.answer([&](Result<host::Json> result) {
    answered.set_value({std::move(result), std::this_thread::get_id()});
  });
  auto outcome = answered.get_future();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  auto [result, thread] = outcome.get();
  ASSERT_TRUE(result) << result.error();
  // Compares the whole object, so an additional member would fail the test too.
  EXPECT_EQ(*result, (host::Json{{"status", 200}, {"body", R"({"version": "9.0.0"})"}}));
  // This shows that the callback ran off the asking thread; which pool that thread belongs to is
  // not checked here.
  EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(FeedServer, RequestsAskedWhileOneRunsJoinItAndTheNextOneAsksAgain) {
  // Guards asked, released, answers and answered, which the handler, the callbacks and the test
  // body share. The one condition variable announces changes to all of them.
  std::mutex mutex;
  std::condition_variable changed;
  int asked = 0;
  bool released = false;
  server_.Get("/orvanta/latest.json", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    // The request's number goes into the version, so a body tells which request it came from: 9.1
    // for the first, 9.2 for the second.
    const int mine = ++asked;
    changed.notify_all();
    // Waiting gives up the mutex, so the test can go on while the answer is held back. released is
    // not reset, so later requests pass straight through.
    changed.wait(lock, [&] { return released; });
    res.set_content(R"({"version": "9.)" + std::to_string(mine) + R"("})", "application/json");
  });
  auto fake = std::make_shared<testing::FakeHost>();
  host::AppHandle app(fake);
  UpdateFeedRequests requests(app, host());

  constexpr int kRequests = 40;
  std::vector<std::optional<Result<host::Json>>> answers(kRequests);
  int answered = 0;
  const auto ask = [&](int i) {
    // The index is captured by value because the callback can run after ask has returned.
    requests.answer([&, i](Result<host::Json> result) {
      std::lock_guard lock(mutex);
      answers[i] = std::move(result);
      ++answered;
      changed.notify_all();
    });
  };
  ask(0);
  {
    // The first request is held at the server while the others are asked for.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return asked == 1; }));
  }
  // The mutex is not held here, because a callback that ran at once on this thread would block on
  // it.
  for (int i = 1; i < kRequests; ++i) ask(i);
  {
    std::unique_lock lock(mutex);
    released = true;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return answered == kRequests; }));
    // All 40 callbacks have run, yet the server counted one request, so the other 39 shared its
    // answer.
    EXPECT_EQ(asked, 1);
  }
  const host::Json first{{"status", 200}, {"body", R"({"version": "9.1"})"}};
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.has_value() && answer->ok());
    EXPECT_EQ(answer->value(), first);
  }

  // Once the answer is out, the next request is a request of its own.
  std::promise<Result<host::Json>> later;
  requests.answer([&](Result<host::Json> result) { later.set_value(std::move(result)); });
  auto outcome = later.get_future();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  auto second = outcome.get();
  ASSERT_TRUE(second) << second.error();
  // A reused earlier answer would still read 9.1.
  EXPECT_EQ(*second, (host::Json{{"status", 200}, {"body", R"({"version": "9.2"})"}}));
}

TEST_F(FeedServer, AHostOtherThanLoopbackIsNeverAskedOverPlainHttp) {
  // A second plain-HTTP server on another loopback address: the request to it must be HTTPS, so it
  // never sees a request it can read.
  httplib::Server other;
  std::atomic<int> asked{0};
  other.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++asked;
    res.set_content(R"({"version": "9.0.0"})", "application/json");
  });
  const int port = other.bind_to_any_port("127.0.0.2");
  // The skip comes before the serving thread is started, because leaving the test with a joinable
  // std::thread would end the process.
  if (port <= 0) GTEST_SKIP() << "127.0.0.2 is not a local address here";
  std::thread serving([&] { other.listen_after_bind(); });
  while (!other.is_running()) std::this_thread::sleep_for(1ms);
  auto answer = fetch_update_feed("127.0.0.2:" + std::to_string(port), 5s);
  other.stop();
  serving.join();
  // asked is read after the join, when no handler can be running any more.
  EXPECT_FALSE(answer);
  EXPECT_EQ(asked, 0);
}

TEST(FeedRequest, ARefusedHostFailsWithoutARequest) {
  // An empty text, a path behind the port and a user name before the host.
  for (const std::string host : {"", "127.0.0.1:1/elsewhere", "user@127.0.0.1:1"}) {
    auto answer = fetch_update_feed(host, 5s);
    ASSERT_FALSE(answer) << host;
    // The same text as from update_addresses shows that the address check refused the host; a
    // failed connection to port 1 would not pass.
    EXPECT_EQ(answer.error(), update_addresses(host).error());
  }
}

TEST(DownloadPage, OnlyThePageOfTheSettingIsOpenedAndAFailureComesBack) {
  testing::FakeOpener opener;
  ASSERT_TRUE(open_update_page(opener, "updates.example.com"));
  // The setting holds just the host; the scheme and the path are added by open_update_page.
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://updates.example.com/orvanta"});

  opener.failure = "no browser";
  auto failed = open_update_page(opener, "updates.example.com");
  ASSERT_FALSE(failed);
  // The opener's text has to come back unchanged, with nothing wrapped around it.
  EXPECT_EQ(failed.error(), "no browser");

  // A separate opener starts with an empty record, so the last check proves that refused settings
  // never reach it.
  testing::FakeOpener untouched;
  EXPECT_FALSE(open_update_page(untouched, "updates.example.com/elsewhere"));
  EXPECT_FALSE(open_update_page(untouched, ""));
  EXPECT_TRUE(untouched.opened().empty());
}

}  // namespace
}  // namespace orvanta::update
