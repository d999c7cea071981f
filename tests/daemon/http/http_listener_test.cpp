// The HTTP edge on its own: the route table and request reading fed raw bytes, and the listener on a
// real loopback socket with small limits.
#include "http/http_listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "http/memory_budget.h"
#include "http/request_reading.h"
#include "http/router.h"
#include "raw_connection.h"

namespace orvanta::daemon::http {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::answer_body;
using orvanta::testing::answer_status;
using orvanta::testing::RawConnection;

// Large enough that the kernel's socket buffers cannot take it all while the peer reads nothing.
constexpr std::size_t kKeptBytes = 32u * 1024u * 1024u;

// Bytes that differ along their length, so a piece sent twice or out of order shows.
std::shared_ptr<const std::string> kept_body() {
  // Built on first use and then kept, so every request gets the same pointer. The test of shared
  // bodies depends on that, as it expects two answers to be counted as one body.
  static const auto kept = [] {
    std::string text(kKeptBytes, '\0');
    // The letter changes every 7 bytes and the pattern repeats after 182. Block sizes such as 4096
    // are no multiple of 182, so a piece shifted by one block does not line up.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i / 7) % 26);
    return std::make_shared<const std::string>(std::move(text));
  }();
  return kept;
}

// The routes and hooks shared by the tests below. Tests that need more add it to their fixture's
// router before they start listening.
Router test_router() {
  Router router;
  router.get(
      "/kept", [](const Request&, Answer& a) { a.set_shared_content(kept_body(), "text/plain"); }, Pace::Quick);
  router.get("/hello", [](const Request&, Answer& a) { a.set_content("hi", "text/plain"); });
  // matches[1] is the captured part. matches[0] holds the whole path.
  router.get(R"(/items/([^/]+))", [](const Request& r, Answer& a) { a.set_content(r.matches[1], "text/plain"); });
  router.post("/echo", [](const Request& r, Answer& a) { a.set_content(r.body, "application/json"); });
  router.get("/peer", [](const Request& r, Answer& a) { a.set_content(r.remote_address, "text/plain"); });
  router.get("/throws", [](const Request&, Answer&) { throw std::runtime_error("boom"); });
  // Registered without a pace, so it needs a worker. The tests use it to find out whether one is
  // free.
  router.get("/slow", [](const Request&, Answer& a) {
    std::this_thread::sleep_for(300ms);
    a.set_content("late", "text/plain");
  });
  // Runs ahead of the route lookup. Route lets the request go on, while Answered ends it with the
  // answer set here.
  router.set_pre_routing([](const Request& r, Answer& a) {
    if (r.header("X-Refuse") != "yes") return Checked::Route;
    set_error_answer(a, 403, "refused");
    return Checked::Answered;
  });
  // Fills in a text only where there is none, so an answer that already explains itself, such as
  // the 403 above, keeps its own words.
  router.set_error_handler([](const Request& r, Answer& a) {
    if (a.content().empty()) set_error_answer(a, a.status, "Not found: " + r.method + " " + r.path);
  });
  router.set_exception_handler([](const Request&, Answer& a, std::exception_ptr) { set_error_answer(a, 500, "failed"); });
  // These headers go on answers given before any routing. The 413 case below shows that such a
  // refusal still carries its CORS header, which a page needs in order to read the error.
  router.set_refusal_headers([](const Request& r, Answer& a) {
    if (r.has("Origin")) a.set_header("Access-Control-Allow-Origin", r.header("Origin"));
  });
  return router;
}

TEST(HttpRequestReading, AnswersForRawRequests) {
  const Router router = test_router();
  ListenerLimits limits;
  // 64 is a limit that may be reached but not passed: the case below declares 65.
  limits.max_body_bytes = 64;
  limits.max_head_bytes = 512;
  struct Case {
    const char* name;
    std::string request;
    std::string answer;  // the whole expected reply
  };
  // Whole replies are compared byte for byte, so header order and lengths count too. The 32 for
  // the unknown route is 10 bytes of opening, the 20 of "Not found: GET /nope" and 2 of closing.
  // The chunked body joins pieces of 3 and 4 bytes into 7. A request that cannot be read also ends
  // the connection, because nothing tells where the next one would start.
  const Case cases[] = {
      {"get", "GET /hello HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nhi"},
      {"capture, percent-decoded, query dropped", "GET /items/a%20b?x=1 HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\na b"},
      {"head keeps the length, drops the body", "HEAD /hello HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n"},
      {"close asked", "GET /hello HTTP/1.1\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi"},
      {"unknown route", "GET /nope HTTP/1.1\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 32\r\n\r\n"
       "{\"error\":\"Not found: GET /nope\"}"},
      {"wrong method", "DELETE /hello HTTP/1.1\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 36\r\n\r\n"
       "{\"error\":\"Not found: DELETE /hello\"}"},
      {"pre-routing", "GET /hello HTTP/1.1\r\nX-Refuse: yes\r\n\r\n",
       "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 19\r\n\r\n{\"error\":\"refused\"}"},
      {"handler throws", "GET /throws HTTP/1.1\r\n\r\n",
       "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 18\r\n\r\n"
       "{\"error\":\"failed\"}"},
      {"body", "POST /echo HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}"},
      {"chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n4\r\n\":1}\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}"},
      {"100-continue", "POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
      {"length over the limit: refused from the head, with CORS",
       "POST /echo HTTP/1.1\r\nOrigin: o\r\nContent-Length: 65\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nAccess-Control-Allow-Origin: o\r\n"
       "Content-Length: 79\r\nConnection: close\r\n\r\n"
       "{\"error\":\"The request is too large: a request body may hold at most 64 bytes.\"}"},
      {"not HTTP", "\x01\x02garbage\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: 50\r\nConnection: close\r\n\r\n"
       "{\"error\":\"The request could not be read as HTTP.\"}"},
      {"not a path", "GET http://x/hello HTTP/1.1\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: 50\r\nConnection: close\r\n\r\n"
       "{\"error\":\"The request could not be read as HTTP.\"}"},
      {"incomplete head: nothing yet", "GET /hello HTTP/1.1\r\nHost: a\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_raw(router, c.request, limits, "127.0.0.1"), c.answer) << c.name;
}

TEST(HttpRequestReading, LimitsOnHeadAndChunkedBody) {
  const Router router = test_router();
  ListenerLimits limits;
  limits.max_body_bytes = 64;
  limits.max_head_bytes = 512;
  // The filler of 600 bytes alone puts the head past 512.
  const auto long_head = answer_raw(router, "GET /hello HTTP/1.1\r\nX-Big: " + std::string(600, 'a') + "\r\n\r\n",
                                    limits, "127.0.0.1");
  EXPECT_EQ(answer_status(long_head), 431) << long_head;
  EXPECT_NE(long_head.find("they may hold at most 512 bytes"), std::string::npos) << long_head;

  // 40 bytes, which is 28 in the hexadecimal of a chunk size. Each chunk fits into 64 but the two
  // make 80, so only a running total finds the excess. No declared length could have given it away
  // beforehand.
  const std::string chunk(40, 'x');
  const auto long_chunks = answer_raw(
      router, "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n28\r\n" + chunk + "\r\n28\r\n" + chunk + "\r\n0\r\n\r\n",
      limits, "127.0.0.1");
  EXPECT_EQ(answer_status(long_chunks), 413) << long_chunks;
}

TEST(HttpRequestReading, ASharedBodyGoesOnTheWireAsAnOwnedOneWould) {
  const auto text = std::make_shared<const std::string>("[{\"id\":\"a\"}]");
  // The owned answer is the reference: the shared one must give the same bytes in each case.
  Answer owned;
  owned.set_content(*text, "application/json");
  Answer shared;
  shared.set_shared_content(text, "application/json");
  // The shared text is kept apart from `body`, so code that needs the text whichever way it was
  // set has to call content().
  EXPECT_TRUE(shared.body.empty());
  EXPECT_EQ(shared.content(), *text);
  struct Case {
    const char* name;
    bool head_request;
    bool close;
  };
  for (const Case c : {Case{"GET", false, false}, Case{"GET, closing", false, true}, Case{"HEAD", true, false}}) {
    const std::string expected = answer_bytes(owned, c.head_request, c.close);
    EXPECT_EQ(answer_bytes(shared, c.head_request, c.close), expected) << c.name;
    // answer_wire keeps the head and the shared body apart, and its size() counts both. For a HEAD
    // the pointer is null, so the size is that of the head alone.
    const WireAnswer wire = answer_wire(shared, c.head_request, c.close);
    EXPECT_EQ(wire.size(), expected.size()) << c.name;
    // The shared body is not copied into the answer's own bytes, and a HEAD does not send it.
    EXPECT_EQ(wire.shared_body != nullptr, !c.head_request) << c.name;
    EXPECT_EQ(wire.bytes.find(*text), std::string::npos) << c.name;
  }
}

TEST(HttpRequestReading, PipelinedRequestsAnswerInOrder) {
  const Router router = test_router();
  // Both requests arrive in one piece, so what follows the first must be kept and read as the
  // second.
  const auto out = answer_raw(router, "GET /items/1 HTTP/1.1\r\n\r\nGET /items/2 HTTP/1.1\r\n\r\n", {}, "127.0.0.1");
  EXPECT_EQ(out,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\n1"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\n2");
}

TEST(HttpRouter, TellsQuickRoutesAndMatchesLiteralPathsExactly) {
  Router router;
  router.get(
      "/quick", [](const Request&, Answer& a) { a.set_content("q", "text/plain"); }, Pace::Quick);
  router.get("/blocking", [](const Request&, Answer& a) { a.set_content("b", "text/plain"); });
  router.get(R"(/items/([^/]+))", [](const Request& r, Answer& a) { a.set_content(r.matches[1], "text/plain"); },
             Pace::Quick);
  // Kept bytes are quick once made; making them may block.
  bool kept = false;
  // The last argument is asked anew each time. While it returns false the route counts as
  // MayBlock, and once it returns true as quick.
  router.get(
      "/kept", [](const Request&, Answer& a) { a.set_content("k", "text/plain"); }, Pace::MayBlock, [&] { return kept; });
  struct Case {
    const char* method;
    const char* path;
    bool quick;
  };
  Request to_kept;
  to_kept.method = "GET";
  to_kept.path = "/kept";
  // Asked before `kept` changes; the first row of the table repeats the same question afterwards.
  EXPECT_FALSE(router.is_quick(to_kept)) << "not yet made";
  kept = true;
  // A path or method without a route counts as quick, since answering 404 runs no handler. That is
  // why "/quick/", which the literal "/quick" does not match, is quick as well. HEAD takes the
  // pace of the GET route.
  const Case cases[] = {
      {"GET", "/kept", true},
      {"GET", "/quick", true},
      {"HEAD", "/quick", true},
      {"GET", "/blocking", false},
      {"GET", "/items/7", true},
      {"GET", "/nowhere", true},
      {"POST", "/blocking", true},  // unknown: a 404
      {"GET", "/quick/", true},
  };
  for (const auto& c : cases) {
    Request r;
    r.method = c.method;
    r.path = c.path;
    EXPECT_EQ(router.is_quick(r), c.quick) << c.method << " " << c.path;
  }
  Request longer;
  longer.method = "GET";
  longer.path = "/quickly";
  EXPECT_EQ(router.answer(longer).status, 404) << "a literal pattern matches the whole path only";
  Request exact;
  exact.method = "GET";
  exact.path = "/quick";
  EXPECT_EQ(router.answer(exact).body, "q");
  // A literal route fills `matches` too, with the whole path as its only entry.
  EXPECT_EQ(exact.matches, std::vector<std::string>{"/quick"});

  // A check before routing that may block makes every answer wait for a worker.
  router.set_pre_routing([](const Request&, Answer&) { return Checked::Route; }, Pace::MayBlock);
  // The same request counted as quick until the blocking check was added.
  EXPECT_FALSE(router.is_quick(exact));
}

// Starts a real listener on loopback. A test first adds its routes or hooks to router_, then calls
// listen() with its limits, and only then may use port().
class Listening : public ::testing::Test {
 protected:
  void listen(ListenerLimits limits) {
    listener_ = std::make_unique<HttpListener>(router_, limits);
    // bind returns an error when it fails, so an empty result means success. Port 0 lets the
    // system pick a free one.
    ASSERT_FALSE(listener_->bind("127.0.0.1", 0));
    listener_->start();
  }
  int port() const { return listener_->port(); }
  // `extra` must consist of whole header lines, each with its own line end, because the blank line
  // that closes the head follows it directly.
  static std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
  }

  Router router_ = test_router();
  // Declared after router_ and so destroyed before it.
  std::unique_ptr<HttpListener> listener_;
};

TEST_F(Listening, KeepsAConnectionForManyRequests) {
  listen({});
  RawConnection c(port());
  // Each item has its own number, so an answer left over from an earlier request would show.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(c.send(get("/items/" + std::to_string(i))));
    const auto answer = c.read_answer(2s);
    ASSERT_EQ(answer_status(answer), 200) << i;
    EXPECT_EQ(answer_body(answer), std::to_string(i));
  }
  ASSERT_TRUE(c.send(get("/peer")));
  EXPECT_EQ(answer_body(c.read_answer(2s)), "127.0.0.1");
}

TEST_F(Listening, IdleAndSlowConnectionsHoldNoWorker) {
  ListenerLimits limits;
  // With a single worker, one connection holding it would be enough to stop the request at the
  // end, as "/hello" has no quick pace.
  limits.workers = 1;
  listen(limits);
  std::vector<RawConnection> held;
  for (int i = 0; i < 100; ++i) {
    held.emplace_back(port());
    // Every second connection has begun a head and the others are silent, so both kinds of waiting
    // are covered, 50 of each.
    if (i % 2) held.back().send("GET /hel");  // a head still arriving
  }
  RawConnection fresh(port());
  ASSERT_TRUE(fresh.send(get("/hello")));
  EXPECT_EQ(answer_status(fresh.read_answer(2s)), 200);
  // The 100 held and the fresh one: none was closed to make room.
  EXPECT_EQ(listener_->open_connections(), 101u);
}

TEST_F(Listening, LongRequestsHoldNoWorkerAndAreBoundedInNumber) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> waiting{0};
  // The handler takes its own copy of the shared future, so several can wait on the one release.
  router_.get(
      "/move", [released, &waiting](const Request&, Answer& a) {
        ++waiting;
        released.wait();
        a.set_content("moved", "text/plain");
      },
      Pace::Long);
  ListenerLimits limits;
  limits.workers = 1;
  limits.max_long_requests = 3;
  listen(limits);
  std::vector<RawConnection> moves;
  for (int i = 0; i < 3; ++i) {
    moves.emplace_back(port());
    ASSERT_TRUE(moves.back().send(get("/move")));
  }
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (waiting < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  // The steps below mean something only once all three handlers are really waiting.
  ASSERT_EQ(waiting.load(), 3);
  // The only worker is free for blocking work while the three wait.
  RawConnection blocking(port());
  // "/slow" needs a worker, so its answer shows that the three long requests do not occupy the
  // only one.
  ASSERT_TRUE(blocking.send(get("/slow")));
  EXPECT_EQ(answer_body(blocking.read_answer(3s)), "late");
  RawConnection one_too_many(port());
  // A fourth long request is over the limit of 3 and is refused at once. Waiting for a place could
  // take as long as the moves themselves.
  ASSERT_TRUE(one_too_many.send(get("/move")));
  const auto refused = one_too_many.read_answer(2s);
  EXPECT_EQ(answer_status(refused), 503) << refused;
  EXPECT_NE(answer_body(refused).find("\"error\""), std::string::npos) << refused;
  release.set_value();
  for (auto& m : moves) EXPECT_EQ(answer_body(m.read_answer(3s)), "moved");
  // Their places come back.
  ASSERT_TRUE(one_too_many.send(get("/move")));
  // Sent on the connection that got the 503, which therefore stayed open.
  EXPECT_EQ(answer_body(one_too_many.read_answer(3s)), "moved");
}

// The check before routing may put a request off (a password check waiting for the same address's
// previous one); it then waits on the loop, not on a worker, and is answered once the check can tell.
TEST_F(Listening, RequestsPutOffByTheCheckHoldNoWorkerAndAreAnsweredLater) {
  std::atomic<bool> gate_open{false};
  std::atomic<int> asked{0};
  router_.set_pre_routing(
      [&](const Request& r, Answer&) {
        // Only marked requests are put off, so the same listener can serve an unmarked one
        // meanwhile.
        if (r.header("X-Gated") != "yes") return Checked::Route;
        ++asked;
        return gate_open ? Checked::Route : Checked::Later;
      },
      Pace::MayBlock);
  ListenerLimits limits;
  limits.workers = 1;
  listen(limits);
  std::vector<RawConnection> gated;
  for (int i = 0; i < 8; ++i) {
    gated.emplace_back(port());
    ASSERT_TRUE(gated.back().send(get("/items/" + std::to_string(i), "X-Gated: yes\r\n")));
  }
  // Every one of them has been asked and put off at least once, and comes back to be asked again.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (asked < 16 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  // Eight requests can reach sixteen asks only if some are asked again after being put off.
  ASSERT_GE(asked.load(), 16);
  // The only worker still answers blocking work meanwhile.
  RawConnection blocking(port());
  ASSERT_TRUE(blocking.send(get("/slow")));
  EXPECT_EQ(answer_body(blocking.read_answer(3s)), "late");
  // A wait of 0 ms takes only what has already arrived, so this checks that nothing was sent yet.
  for (auto& g : gated) EXPECT_EQ(g.read_answer(0ms), "") << "answered before the check could tell";
  gate_open = true;
  // Each connection must get the answer to its own request, although all eight were set aside
  // together.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(answer_body(gated[i].read_answer(3s)), std::to_string(i));

  // A caller that cannot come back gets a refusal it can act on rather than a wait.
  gate_open = false;
  Request put_off;
  put_off.method = "GET";
  put_off.path = "/hello";
  put_off.headers = {{"X-Gated", "yes"}};
  // An empty result means "ask again later". answer() has no such way out, so it turns the same
  // case into a 503 with a Retry-After of one second.
  EXPECT_FALSE(router_.answer_unless_later(put_off));
  const auto refused = router_.answer(put_off);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "1");
}

TEST_F(Listening, QuickAnswersComeWhileEveryWorkerIsBusy) {
  router_.get("/busy", [](const Request&, Answer& a) {
    std::this_thread::sleep_for(2s);
    a.set_content("done", "text/plain");
  });
  router_.get(
      "/now", [](const Request&, Answer& a) { a.set_content("now", "text/plain"); }, Pace::Quick);
  ListenerLimits limits;
  // One worker, so that a single slow request occupies them all.
  limits.workers = 1;
  listen(limits);
  RawConnection busy(port());
  ASSERT_TRUE(busy.send(get("/busy")));
  // Gives the slow request time to reach the worker before the quick one is sent.
  std::this_thread::sleep_for(100ms);
  RawConnection quick(port());
  ASSERT_TRUE(quick.send(get("/now")));
  // The limit of 1500 ms plus the 100 ms above stays below the handler's 2 s, so an answer in time
  // cannot have waited for the worker.
  EXPECT_EQ(answer_body(quick.read_answer(1500ms)), "now");
  EXPECT_EQ(busy.read_answer(0ms), "") << "the busy handler had finished first";
  EXPECT_EQ(answer_body(busy.read_answer(5s)), "done");
}

TEST_F(Listening, AHeadAfterALongIdleWaitStillHasItsOwnDeadline) {
  ListenerLimits limits;
  // The two limits lie far apart, so the moment of the close tells which of them applied.
  limits.head_deadline = 300ms;
  limits.idle_timeout = 5s;
  listen(limits);
  RawConnection c(port());
  ASSERT_TRUE(c.send(get("/hello")));
  ASSERT_EQ(answer_status(c.read_answer(2s)), 200);
  // 500 ms of silence is longer than the head deadline, so this connection is being measured by
  // the idle limit.
  EXPECT_FALSE(c.closed_by_peer(500ms)) << "idle, within its 5 s";
  // The first bytes of a new head start the head deadline. Under the idle limit of 5 s the
  // connection would outlast the 2 s allowed below.
  ASSERT_TRUE(c.send("GET /hel"));
  EXPECT_TRUE(c.closed_by_peer(2s)) << "the head trickling in after the idle wait was not cut at its deadline";
}

TEST_F(Listening, AHeadMustArriveWithinItsDeadline) {
  ListenerLimits limits;
  limits.head_deadline = 300ms;
  listen(limits);
  RawConnection slow(port());
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(slow.send("GET /hello HTTP/1.1\r\n"));
  // Each byte comes well within any per-read time-out; only the deadline for the whole head cuts it.
  bool cut = false;
  // Up to 20 bytes, 100 ms apart, take about 2 s. A deadline that each byte renewed would never
  // expire in that time.
  for (int i = 0; i < 20 && !cut; ++i) {
    slow.send("X");
    cut = slow.closed_by_peer(100ms);
  }
  EXPECT_TRUE(cut);
  // Well above the 300 ms deadline to allow for a slow machine, yet below the 2 s the whole
  // trickle would take.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1500ms);

  RawConnection idle(port());  // an idle connection is not held to the head deadline
  // Twice the head deadline passes without a byte, and the connection must still be usable
  // afterwards.
  EXPECT_FALSE(idle.closed_by_peer(600ms));
  ASSERT_TRUE(idle.send(get("/hello")));
  EXPECT_EQ(answer_status(idle.read_answer(2s)), 200);
}

TEST_F(Listening, IdleConnectionsCloseAfterTheirTimeout) {
  ListenerLimits limits;
  limits.idle_timeout = 200ms;
  listen(limits);
  RawConnection c(port());
  ASSERT_TRUE(c.send(get("/hello")));
  EXPECT_EQ(answer_status(c.read_answer(2s)), 200);
  // Allows ten times the idle limit, as only the close itself matters and not its exact moment.
  EXPECT_TRUE(c.closed_by_peer(2s));
}

// Connections are taken one at a time, so that the order in which they became idle is known.
void hold_in_order(std::vector<RawConnection>& held, int port, int count, HttpListener& listener,
                   const std::string& first_bytes = "") {
  for (int i = 0; i < count; ++i) {
    held.emplace_back(port);
    if (!first_bytes.empty()) held.back().send(first_bytes);
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Connecting can succeed on the client's side before the listener has taken the connection, so
    // the listener's own count is what is waited for.
    while (listener.open_connections() < held.size() && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    ASSERT_EQ(listener.open_connections(), held.size());
  }
}

TEST_F(Listening, AtTheCapTheLongestIdleConnectionMakesRoom) {
  ListenerLimits limits;
  limits.max_connections = 3;
  listen(limits);
  std::vector<RawConnection> held;
  // These two have been idle from the start, the first longer than the second.
  hold_in_order(held, port(), 2, *listener_);
  // The third has been used and waits for its next request: idle, but the most recent.
  held.emplace_back(port());
  ASSERT_TRUE(held.back().send(get("/hello")));
  ASSERT_EQ(answer_status(held.back().read_answer(2s)), 200);
  std::vector<RawConnection> fresh;  // kept open: each new one stays at the cap
  // Round 0 must close held[0] and round 1 held[1]. The fresh connections are idle too once
  // answered, but more recently, so they stay.
  for (int round = 0; round < 2; ++round) {
    fresh.emplace_back(port());
    ASSERT_TRUE(fresh.back().send(get("/hello")));
    EXPECT_EQ(answer_status(fresh.back().read_answer(2s)), 200) << "round " << round;
    EXPECT_TRUE(held[round].closed_by_peer(2s)) << "the longest idle, connection " << round << ", was kept";
  }
  // held[2] was opened after the other two and became idle again after its answer, which makes it
  // younger than both.
  EXPECT_FALSE(held[2].closed_by_peer(0ms)) << "a more recently idle connection went first";
  ASSERT_TRUE(held[2].send(get("/hello")));
  EXPECT_EQ(answer_status(held[2].read_answer(2s)), 200);
}

TEST_F(Listening, RefusesConnectionsPastTheCapAtOnceWhenNoneIsIdle) {
  ListenerLimits limits;
  limits.max_connections = 3;
  // Long enough that the half-sent heads are not cut by their own deadline while the test runs.
  limits.head_deadline = 10s;
  listen(limits);
  std::vector<RawConnection> held;
  // A connection in the middle of a head is not idle, so none of the three may be closed to make
  // room.
  hold_in_order(held, port(), 3, *listener_, "GET /hel");  // heads still arriving
  RawConnection refused(port());
  // The result is left unchecked because the listener may already have closed the connection.
  refused.send(get("/hello"));
  EXPECT_TRUE(refused.closed_by_peer(1s));
  EXPECT_EQ(listener_->open_connections(), 3u);
  for (auto& c : held) EXPECT_FALSE(c.closed_by_peer(0ms)) << "a connection still sending its head was closed";
  held.clear();
  bool answered = false;
  // An attempt made before the listener has noticed the closes is refused like the one above, so
  // it is repeated up to 50 times.
  for (int i = 0; i < 50 && !answered; ++i) {  // the freed places come back as the closes arrive
    RawConnection again(port());
    again.send(get("/hello"));
    answered = answer_status(again.read_answer(500ms)) == 200;
  }
  EXPECT_TRUE(answered);
}

TEST_F(Listening, BodiesPastTheMemoryBudgetAreRefusedBeforeTheyAreRead) {
  // Room for one body of 150 KB and the buffer it is read through (up to 64 KB), not for two.
  MemoryBudget budget(256 * 1024);
  ListenerLimits limits;
  limits.budget = &budget;
  listen(limits);
  // A given `transfer` replaces the Content-Length line, so a chunked request declares no length.
  const auto post_head = [](std::size_t length, const std::string& transfer = "") {
    return "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (transfer.empty() ? "Content-Length: " + std::to_string(length) + "\r\n" : transfer) + "\r\n";
  };
  // One body reserves most of the budget while it arrives.
  RawConnection first(port());
  // Only 100 of the 150,000 bytes are sent. The reservation must come from the declared length and
  // not from what has arrived.
  ASSERT_TRUE(first.send(post_head(150000) + std::string(100, 'a')));
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (budget.held() < 150000 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_GE(budget.held(), 150000u);

  struct Case {
    const char* name;
    std::string head;
    std::string body;
  };
  // The budget is 262,144 bytes, so with 150,000 held at most 112,144 are left and 120,000 cannot
  // fit. The first case is refused on its declared length. The second has none and is refused as
  // it grows; 1d4c0 is 120,000 in hexadecimal.
  const Case cases[] = {
      {"a known length past what is left", post_head(120000), ""},
      {"a chunked body that grows past what is left", post_head(0, "Transfer-Encoding: chunked\r\n"),
       "1d4c0\r\n" + std::string(120000, 'b') + "\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    RawConnection refused(port());
    ASSERT_TRUE(refused.send(c.head + c.body)) << c.name;
    const auto answer = refused.read_answer(2s);
    EXPECT_EQ(answer_status(answer), 503) << c.name << ": " << answer;
    EXPECT_NE(answer_body(answer).find("\"error\""), std::string::npos) << c.name << ": " << answer;
    EXPECT_TRUE(refused.closed_by_peer(3s)) << c.name;
  }
  // A small request still fits beside the large one, and the large one completes.
  RawConnection small(port());
  ASSERT_TRUE(small.send(post_head(2) + "{}"));
  EXPECT_EQ(answer_body(small.read_answer(2s)), "{}");
  // The 149,900 bytes still owed complete the first body: the refusals beside it must not have
  // harmed it.
  ASSERT_TRUE(first.send(std::string(149900, 'a')));
  EXPECT_EQ(answer_body(first.read_answer(2s)).size(), 150000u);
  // What was held is given back: the budget is whole again.
  const auto freed_by = std::chrono::steady_clock::now() + 5s;
  while (budget.held() != 0 && std::chrono::steady_clock::now() < freed_by) std::this_thread::yield();
  EXPECT_EQ(budget.held(), 0u);
  RawConnection after(port());
  // A last large body proves that the room can be used again, beyond the counter reading zero.
  ASSERT_TRUE(after.send(post_head(150000) + std::string(150000, 'c')));
  EXPECT_EQ(answer_status(after.read_answer(2s)), 200);
}

TEST_F(Listening, ASharedBodyIsSentWholeToSlowReadersAndCountedOnceAgainstTheBudget) {
  // Room for the kept body once and 8 MiB more. Counted twice, the body alone would need 64 MiB
  // and could not fit.
  MemoryBudget budget(kKeptBytes + 8u * 1024u * 1024u);
  ListenerLimits limits;
  limits.budget = &budget;
  listen(limits);
  // Waits up to 10 s for the held amount to pass `bytes`, since the answers are made on other
  // threads.
  const auto held_past = [&](std::size_t bytes) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (budget.held() <= bytes && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return budget.held() > bytes;
  };
  // Two readers ask for the kept body and read nothing yet: both answers stay under way.
  RawConnection first(port());
  ASSERT_TRUE(first.send(get("/kept")));
  ASSERT_TRUE(held_past(kKeptBytes - 1));
  const std::size_t with_one = budget.held();
  RawConnection second(port());
  ASSERT_TRUE(second.send(get("/kept")));
  // The second answer adds no more than its head, so the amount must rise above the first reading
  // but, as checked next, stay within 1 KiB of the body.
  ASSERT_TRUE(held_past(with_one)) << "the second answer's head is counted";
  EXPECT_LT(budget.held(), kKeptBytes + 1024u) << "the body both send is counted once";

  // What is left of the budget beside it is all a body may take.
  RawConnection refused(port());
  // 9 MiB is more than the 8 MiB beside the kept body. The declared length alone is enough to
  // refuse it, so no body is sent.
  ASSERT_TRUE(refused.send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                           std::to_string(9u * 1024u * 1024u) + "\r\n\r\n"));
  EXPECT_EQ(answer_status(refused.read_answer(5s)), 503);

  for (RawConnection* reader : {&first, &second}) {
    const auto answer = reader->read_answer(30s);
    ASSERT_EQ(answer_status(answer), 200);
    // A plain comparison inside EXPECT_TRUE, so that a failure does not print two texts of 32 MiB.
    EXPECT_TRUE(answer_body(answer) == *kept_body()) << "the whole body, in order";
  }
  const auto freed_by = std::chrono::steady_clock::now() + 5s;
  while (budget.held() != 0 && std::chrono::steady_clock::now() < freed_by) std::this_thread::yield();
  EXPECT_EQ(budget.held(), 0u) << "the last sender gives the shared body back";
}

TEST(MemoryBudgetShares, ASharedBodyIsCountedOnceWhileAnyHolderHasIt) {
  MemoryBudget budget(100);
  const auto body = std::make_shared<const std::string>(std::string(60, 'x'));
  const auto other = std::make_shared<const std::string>(std::string(50, 'y'));
  {
    BudgetShare a(budget);
    BudgetShare b(budget);
    EXPECT_TRUE(a.share(body));
    EXPECT_TRUE(b.share(body));
    EXPECT_EQ(budget.held(), 60u) << "two holders of one body";
    // 60 shared and 40 of its own fill the limit of 100 exactly, so one more byte for `a` has to
    // fail.
    EXPECT_TRUE(b.set(40));
    EXPECT_FALSE(a.set(1)) << "the shared body leaves only what it does not take";
    BudgetShare c(budget);
    EXPECT_FALSE(c.share(other)) << "a second body past the limit";
    // A refused share leaves the holder without a body.
    EXPECT_EQ(c.shared(), nullptr);
    // Sharing null lets go of the body. The total changes only when its last holder does so: it
    // stays at 100 here and falls to 40 after `b`.
    EXPECT_TRUE(a.share(nullptr));
    EXPECT_EQ(budget.held(), 100u) << "still held by the other holder";
    EXPECT_TRUE(b.share(nullptr));
    EXPECT_EQ(budget.held(), 40u) << "the last holder gives it back";
    // 40 and 50 make 90, so the body refused before fits now.
    EXPECT_TRUE(c.share(other));
  }
  EXPECT_EQ(budget.held(), 0u) << "shares give their shared bodies back when they end";
}

TEST(MemoryBudgetShares, ReserveUpToTheLimitAndGiveBack) {
  MemoryBudget budget(100);
  {
    BudgetShare a(budget);
    BudgetShare b(budget);
    EXPECT_TRUE(a.set(60));
    // 60 and 41 would make 101. The refused share must stay at 0 and not take the 40 that were
    // still free.
    EXPECT_FALSE(b.set(41)) << "past the limit";
    EXPECT_EQ(b.held(), 0u);
    EXPECT_TRUE(b.set(40));
    EXPECT_EQ(budget.held(), 100u);
    EXPECT_TRUE(a.set(10));  // shrinking always works
    // A share is set to a new total, not increased by it: `b` goes from 40 to 90, which with the
    // 10 of `a` makes 100.
    EXPECT_TRUE(b.set(90));
    EXPECT_FALSE(a.set(11));
    EXPECT_EQ(a.held(), 10u) << "a refused growth leaves the share as it was";
  }
  EXPECT_EQ(budget.held(), 0u) << "shares give everything back when they end";
  EXPECT_FALSE(budget.reserve(101));
  EXPECT_TRUE(budget.reserve(100));
  // All 100 are reserved at this point, and adding the largest size_t to that wraps round to 99. A
  // check that simply added the two would let it through.
  EXPECT_FALSE(budget.reserve(static_cast<std::size_t>(-1)));
}

TEST_F(Listening, HeadsTrickledFromOneAddressCannotTakeThePlacesOfOthers) {
  // The test needs clients with different source addresses on one machine, which not every
  // system's loopback offers.
  if (!orvanta::testing::loopback_aliases_available()) GTEST_SKIP() << "no loopback aliases here";
  ListenerLimits limits;
  limits.max_connections = 4;
  limits.max_connections_per_peer = 3;
  limits.head_deadline = 10s;
  listen(limits);
  std::vector<RawConnection> crowd;
  // Three connections from one address reach its own limit, and the one from a second address
  // brings the total to the cap of 4.
  for (int i = 0; i < 3; ++i) {
    crowd.emplace_back(port(), "127.0.5.1");
    crowd.back().send("GET /hel");
  }
  RawConnection other(port(), "127.0.5.2");
  other.send("GET /hel");
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (listener_->open_connections() < 4 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_EQ(listener_->open_connections(), 4u);
  // A third address gets a place from the one holding the most; its head too is still arriving.
  RawConnection newcomer(port(), "127.0.5.3");
  ASSERT_TRUE(newcomer.send("GET /hel"));
  int crowd_closed = 0;
  // Exactly one may close: the newcomer needs a single place. Which of the three gives way is left
  // open.
  for (auto& c : crowd) crowd_closed += c.closed_by_peer(500ms) ? 1 : 0;
  EXPECT_EQ(crowd_closed, 1);
  EXPECT_FALSE(other.closed_by_peer(0ms)) << "the address with one connection gave it up";
  // The crowding address, now at two, cannot take back a place from one holding fewer.
  RawConnection back(port(), "127.0.5.1");
  back.send(get("/hello"));
  // The places are now held two, one and one. The address is below its own limit of 3 again, so it
  // is the cap of 4 that turns it away.
  EXPECT_TRUE(back.closed_by_peer(2s));
  EXPECT_FALSE(other.closed_by_peer(0ms));
  // Completes the "GET /hel" sent earlier, which shows that the newcomer's place was a working
  // one.
  ASSERT_TRUE(newcomer.send("lo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(answer_status(newcomer.read_answer(2s)), 200);
}

TEST_F(Listening, CapsConnectionsPerPeer) {
  if (!orvanta::testing::loopback_aliases_available()) GTEST_SKIP() << "no loopback aliases here";
  ListenerLimits limits;
  // The limit on all connections keeps its default, so the third connection is refused on account
  // of its address.
  limits.max_connections_per_peer = 2;
  listen(limits);
  std::vector<RawConnection> held;
  held.emplace_back(port(), "127.0.4.1");
  held.emplace_back(port(), "127.0.4.1");
  RawConnection third(port(), "127.0.4.1");
  third.send(get("/hello"));
  EXPECT_TRUE(third.closed_by_peer(1s));
  RawConnection other(port(), "127.0.4.2");
  ASSERT_TRUE(other.send(get("/peer")));
  // The answer is the client's own address, so this also shows that the alias really was used as
  // the source.
  EXPECT_EQ(answer_body(other.read_answer(2s)), "127.0.4.2");
}

TEST_F(Listening, ARefusedBodyStillGetsItsAnswer) {
  ListenerLimits limits;
  limits.max_body_bytes = 1024;
  listen(limits);
  RawConnection c(port());
  // The client sends its whole body without waiting; the answer must not be lost to a reset.
  ASSERT_TRUE(c.send("POST /echo HTTP/1.1\r\nContent-Length: 200000\r\n\r\n"));
  // The result is not checked, as the listener may stop reading before all 200,000 bytes are out.
  // Closing with unread bytes can make TCP reset the connection and discard an answer already
  // sent.
  c.send(std::string(200000, 'x'));
  const auto answer = c.read_answer(3s);
  EXPECT_EQ(answer_status(answer), 413) << answer;
}

TEST_F(Listening, StopEndsOpenConnectionsAndWaitsForHandlers) {
  listen({});
  std::vector<RawConnection> held;
  for (int i = 0; i < 10; ++i) held.emplace_back(port());
  RawConnection busy(port());
  ASSERT_TRUE(busy.send(get("/slow")));
  // Lets the slow request reach its handler, so that stop() meets one at work.
  std::this_thread::sleep_for(50ms);
  const auto began = std::chrono::steady_clock::now();
  listener_->stop();
  // The handler takes 300 ms, so 2 s is ample for it and still catches a stop that waits for the
  // idle connections to time out.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  EXPECT_TRUE(held.front().closed_by_peer(1s));
  EXPECT_EQ(listener_->open_connections(), 0u);
}

TEST_F(Listening, ASecondListenerOnThePortFailsToBind) {
  listen({});
  HttpListener second(router_, {});
  // A returned error is the expected result here, the reverse of the check in listen().
  EXPECT_TRUE(second.bind("127.0.0.1", port()));
}

}  // namespace
}  // namespace orvanta::daemon::http
