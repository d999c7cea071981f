// The page's side of the Shell without a page: answers and events as the injected script receives them,
// from whichever thread they come, before and after the bridge is torn down.
#include "host/qt/bridge.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "documents/show_file.h"
#include "fake_host.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace orvanta::host::qt {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// An answer as the page gets it, its value parsed back from the signal's JSON text. The thread is
// noted on arrival, because it cannot be found out later.
struct Settled {
  int id;
  bool ok;
  json value;
  bool on_bridge_thread;
};

struct Emitted {
  std::string name;
  json payload;
};

// Runs a real Bridge on fake services and dialogs, with its two signals standing in for the page.
// Answers may come from other threads, so a test starts its calls, pumps the event loop until the
// expected number has arrived, and only then checks.
class BridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensure_qt_application(); }

  void SetUp() override {
    BridgeServices services;
    // Three ways to answer: "later" parks the reply for the test to call, "fail" replies before
    // returning, and any other command echoes its arguments from a detached thread. The call is
    // recorded before the branch, so `calls` holds every command that got this far.
    services.invoke = [this](const std::string& command, const json& args,
                             std::function<void(Result<json>)> reply) {
      calls.push_back({command, args});
      if (command == "later") {
        held_reply = std::move(reply);
        return;
      }
      if (command == "fail") return reply(fail("It went wrong"));
      // Answer from another thread, as the async commands do.
      std::thread([reply = std::move(reply), args] { reply(json{{"echo", args}}); }).detach();
    };
    // Both path services share `allowed` and compare whole strings, so a path is readable only in
    // exactly the spelling that was allowed.
    services.allow_path = [this](const std::string& path) { allowed.push_back(path); };
    services.path_allowed = [this](const std::string& path) {
      return std::find(allowed.begin(), allowed.end(), path) != allowed.end();
    };
    // Uses the real show reader, so the read tests below check its own refusals and messages.
    services.read_file = [](const std::string& path, std::function<void(Result<json>)> reply) {
      std::thread([path, reply = std::move(reply)] {
        auto text = documents::read_show_text(path);
        reply(text ? Result<json>(json(*text)) : Result<json>(fail(text.error())));
      }).detach();
    };
    services.fetch_update_feed = [this](std::function<void(Result<json>)> reply) {
      ++feed_requests;
      std::thread([reply = std::move(reply)] { reply(json{{"status", 200}, {"body", "{}"}}); }).detach();
    };
    services.open_update_page = [this]() -> Status {
      ++pages_opened;
      if (page_failure) return fail(*page_failure);
      return success();
    };
    bridge = std::make_unique<Bridge>(std::move(services), dialogs, outbox);
    // Connected without a context object, the lambda runs directly in the emitting thread. That is
    // what makes the thread comparison meaningful; a queued connection would hide an emit from the
    // wrong thread.
    QObject::connect(bridge.get(), &Bridge::settled, [this](int id, bool ok, const QString& text) {
      settled.push_back({id, ok, json::parse(text.toStdString()), QThread::currentThread() == bridge->thread()});
    });
    QObject::connect(bridge.get(), &Bridge::eventEmitted, [this](const QString& name, const QString& text) {
      emitted.push_back({name.toStdString(), json::parse(text.toStdString())});
    });
  }

  // Runs the event loop until `done` holds or five seconds pass.
  bool pump_until(const std::function<bool()>& done) {
    // The steady clock keeps the limit immune to changes of the system time. The short sleep
    // prevents a busy loop, as processEvents returns at once when nothing is pending. Asking
    // `done` once more at the end lets a result that came in the last round count.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  testing::FakeDialogs dialogs;
  // Shared with the bridge, so tests can send through it directly and still hold it after the
  // bridge is destroyed. Like `dialogs`, it is declared before `bridge` and therefore destroyed
  // after it.
  std::shared_ptr<BridgeOutbox> outbox = std::make_shared<BridgeOutbox>();
  std::unique_ptr<Bridge> bridge;
  std::vector<std::pair<std::string, json>> calls;
  std::vector<std::string> allowed;
  std::function<void(Result<json>)> held_reply;
  std::vector<Settled> settled;
  std::vector<Emitted> emitted;
  int feed_requests = 0;
  int pages_opened = 0;
  // While set, opening the update page fails with this text; empty means success.
  std::optional<std::string> page_failure;
};

TEST_F(BridgeTest, AnswersFromAnyThreadReachThePageOnTheBridgesThread) {
  bridge->invoke(1, "echo", R"({"path":"a"})");
  bridge->invoke(2, "fail", "{}");
  bridge->invoke(3, "echo", "not json");
  ASSERT_TRUE(pump_until([&] { return settled.size() == 3; }));
  // The echo comes from its own thread, so the order of arrival is not fixed and answers are
  // looked up by id.
  std::map<int, Settled> by_id;
  for (const auto& s : settled) by_id.emplace(s.id, s);
  EXPECT_TRUE(by_id.at(1).ok);
  // The inner parentheses keep the commas within the braces from splitting the macro's arguments.
  EXPECT_EQ(by_id.at(1).value, (json{{"echo", {{"path", "a"}}}}));
  EXPECT_FALSE(by_id.at(2).ok);
  EXPECT_EQ(by_id.at(2).value, "It went wrong") << "a failure reaches the page as the bare text";
  EXPECT_FALSE(by_id.at(3).ok);
  EXPECT_EQ(by_id.at(3).value, "invalid args for command echo: not JSON");
  for (const auto& s : settled) EXPECT_TRUE(s.on_bridge_thread) << s.id;
  EXPECT_EQ(calls.size(), 2u) << "arguments that are not JSON never reach the dispatcher";
}

TEST_F(BridgeTest, EventsFromAnyThreadReachThePage) {
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; ++i)
    senders.emplace_back([this, i] { EXPECT_TRUE(outbox->broadcast("daemon-error", json("stopped " + std::to_string(i)))); });
  for (auto& t : senders) t.join();
  // Sent after all four threads are joined, so it must arrive last. The order of the four before
  // it is left open.
  outbox->broadcast("native-menu-save-show", nullptr);
  ASSERT_TRUE(pump_until([&] { return emitted.size() == 5; }));
  EXPECT_EQ(emitted.back().name, "native-menu-save-show");
  EXPECT_TRUE(emitted.back().payload.is_null());
}

// By default nlohmann's dump throws on a string that is not UTF-8, so bad bytes have to be
// replaced before the text can go out. Events, values and failure texts each take that path here,
// one bad byte giving one U+FFFD.
TEST_F(BridgeTest, TextsThatAreNotUtf8ReachThePageWithReplacementCharacters) {
  ASSERT_TRUE(outbox->broadcast("daemon-error", json("caf\xe9")));
  ASSERT_TRUE(outbox->settle(9, Result<json>(json("na\xefve"))));
  ASSERT_TRUE(outbox->settle(10, Result<json>(fail("bad \xff byte"))));
  ASSERT_TRUE(pump_until([&] { return emitted.size() == 1 && settled.size() == 2; }));
  EXPECT_EQ(emitted[0].payload, "caf\xef\xbf\xbd");
  EXPECT_EQ(settled[0].value, "na\xef\xbf\xbdve");
  EXPECT_EQ(settled[1].value, "bad \xef\xbf\xbd byte");
}

TEST_F(BridgeTest, AnswersAndEventsAfterTheBridgeIsGoneAreDropped) {
  bridge->invoke(4, "later", "{}");
  ASSERT_TRUE(held_reply);
  outbox->broadcast("daemon-error", json("queued before the teardown"));
  // No event loop has run since the broadcast, so that event is still undelivered when the bridge
  // goes. The parked reply then runs without a bridge and must do so without touching it.
  bridge.reset();
  // The command finishes on a pool thread after the window was torn down at exit.
  std::thread([reply = std::move(held_reply)] { reply(json(nullptr)); }).join();
  EXPECT_FALSE(outbox->broadcast("daemon-error", json("too late")));
  EXPECT_FALSE(outbox->settle(5, Result<json>(json(nullptr))));
  // Gives anything still queued its chance to arrive; without this the empty lists would prove
  // nothing.
  QCoreApplication::processEvents();
  EXPECT_TRUE(settled.empty());
  EXPECT_TRUE(emitted.empty());
}

TEST_F(BridgeTest, ReadTextFileReadsOnlyPickedFilesAndRefusesTextThatIsNotUtf8) {
  testing::TempDir dir;
  const std::string good = (dir / "good.orvanta").string();
  const std::string latin1 = (dir / "latin1.orvanta").string();
  const std::string unpicked = (dir / "unpicked.orvanta").string();
  std::ofstream(good, std::ios::binary) << "{\"caf\xc3\xa9\": 1}";
  std::ofstream(latin1, std::ios::binary) << "caf\xe9";
  std::ofstream(unpicked, std::ios::binary) << "{}";
  // Picking a file is what makes it readable. Both picks use id 0, which none of the reads below
  // has.
  for (const auto& path : {good, latin1}) {
    dialogs.next_pick = path;
    bridge->pickOpen(0, R"({"filters":[{"name":"Show","extensions":["orvanta"]}]})");
  }
  bridge->readTextFile(1, QString::fromStdString(good));
  bridge->readTextFile(2, QString::fromStdString(latin1));
  bridge->readTextFile(3, QString::fromStdString(unpicked));
  // Two picks and three reads make five answers.
  ASSERT_TRUE(pump_until([&] { return settled.size() == 5; }));
  std::map<int, Settled> by_id;
  for (const auto& s : settled) by_id.emplace(s.id, s);
  EXPECT_TRUE(by_id.at(1).ok);
  EXPECT_EQ(by_id.at(1).value, "{\"caf\xc3\xa9\": 1}");
  EXPECT_FALSE(by_id.at(2).ok);
  // Events get replacement characters, but a file's text is refused: a show loaded with replaced
  // bytes and saved again would lose the originals.
  EXPECT_EQ(by_id.at(2).value, "Could not read " + latin1 + ": stream did not contain valid UTF-8");
  EXPECT_FALSE(by_id.at(3).ok);
  EXPECT_EQ(by_id.at(3).value, "The file was not chosen in an open or save dialog");
}

TEST_F(BridgeTest, ReadTextFileRefusesAFifoAFolderAndAHugeFileAtOnceAndKeepsAnswering) {
  testing::TempDir dir;
  const std::string fifo = (dir / "pipe.orvanta").string();
  const std::string folder = (dir / "folder.orvanta").string();
  const std::string huge = (dir / "huge.orvanta").string();
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A reader
  // that opened it that way would never answer, and the wait below would run out.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  // Sparse: the size is what counts, nothing is written.
  std::ofstream(huge).close();
  // One byte over the limit, the smallest size that must be refused.
  std::filesystem::resize_file(huge, documents::kMaxShowFileBytes + 1);
  for (const auto& path : {fifo, folder, huge}) {
    dialogs.next_pick = path;
    bridge->pickOpen(0, R"({"filters":[]})");
  }
  bridge->readTextFile(1, QString::fromStdString(fifo));
  bridge->readTextFile(2, QString::fromStdString(folder));
  bridge->readTextFile(3, QString::fromStdString(huge));
  bridge->invoke(4, "echo", "{}");
  // Three picks, three reads and the echo: seven answers, so a single hanging read fails the test.
  ASSERT_TRUE(pump_until([&] { return settled.size() == 7; }));
  std::map<int, Settled> by_id;
  for (const auto& s : settled) by_id.emplace(s.id, s);
  EXPECT_EQ(by_id.at(1).value, fifo + " is not a regular file");
  EXPECT_EQ(by_id.at(2).value, folder + " is not a regular file");
  EXPECT_EQ(by_id.at(3).value, huge + " is too large to be a show");
  for (int id : {1, 2, 3}) EXPECT_FALSE(by_id.at(id).ok) << id;
  EXPECT_TRUE(by_id.at(4).ok);
}

TEST_F(BridgeTest, ASavedNameTypedWithoutAnExtensionGetsTheFiltersOneAndOnlyThatPathMaySave) {
  const std::string show_filter = R"({"defaultPath":"orvanta-show.orvanta","filters":[{"name":"Orvanta show","extensions":["orvanta"]}]})";
  struct Case {
    std::optional<std::string> typed;
    std::string options;
    json answered;
  };
  // The filter's extension is added only when the file name has none: ".json" stays although the
  // filter does not list it, and the dot in "/shows.d" belongs to the folder, so "Gala" still gets
  // ".orvanta". Without filters the name stays as typed. Cancelling is a successful null answer.
  const std::vector<Case> cases = {
      {"/shows/Gala", show_filter, "/shows/Gala.orvanta"},
      {"/shows/Gala.orvanta", show_filter, "/shows/Gala.orvanta"},
      {"/shows/Gala.json", show_filter, "/shows/Gala.json"},
      {"/shows.d/Gala", show_filter, "/shows.d/Gala.orvanta"},
      {"/shows/Gala", R"({"defaultPath":"x","filters":[]})", "/shows/Gala"},
      {std::nullopt, show_filter, nullptr},
  };
  int id = 0;
  for (const auto& c : cases) {
    // Cleared for each row, so the single answer awaited and the allowed paths belong to this row
    // alone.
    allowed.clear();
    settled.clear();
    dialogs.next_pick = c.typed;
    bridge->pickSave(++id, QString::fromStdString(c.options));
    ASSERT_TRUE(pump_until([&] { return settled.size() == 1; }));
    EXPECT_TRUE(settled[0].ok);
    EXPECT_EQ(settled[0].value, c.answered) << c.typed.value_or("(cancelled)");
    // The allowed path must be the completed one: for "/shows/Gala" that is "/shows/Gala.orvanta",
    // not what was typed. A cancelled dialog allows nothing.
    const std::vector<std::string> expected_allowed =
        c.answered.is_null() ? std::vector<std::string>{} : std::vector<std::string>{c.answered.get<std::string>()};
    EXPECT_EQ(allowed, expected_allowed) << c.typed.value_or("(cancelled)");
  }
}

TEST_F(BridgeTest, TheUpdateCallsReachOnlyTheShellsOwnFeedAndPage) {
  bridge->fetchUpdateFeed(1);
  bridge->openUpdatePage(2);
  // Set between the two calls: call 2 must have reached the service by now, or it would fail as
  // well.
  page_failure = "no browser";
  bridge->openUpdatePage(3);
  ASSERT_TRUE(pump_until([&] { return settled.size() == 3; }));
  std::map<int, Settled> by_id;
  for (const auto& s : settled) by_id.emplace(s.id, s);
  EXPECT_TRUE(by_id.at(1).ok);
  EXPECT_EQ(by_id.at(1).value, (json{{"status", 200}, {"body", "{}"}}));
  EXPECT_TRUE(by_id.at(1).on_bridge_thread);
  EXPECT_TRUE(by_id.at(2).ok);
  EXPECT_FALSE(by_id.at(3).ok);
  EXPECT_EQ(by_id.at(3).value, "no browser");
  EXPECT_EQ(feed_requests, 1);
  // The failed attempt counts too, as the counter rises before the failure is returned.
  EXPECT_EQ(pages_opened, 2);
  EXPECT_TRUE(calls.empty()) << "the update calls are not commands";
}

// The host is placed inside a script literal. Left unescaped, its first quote would end the text
// and the rest would be read as further properties, while the raw line break would be a syntax
// error. The expected string is raw, so its backslashes are characters of the script itself.
TEST(BridgeScript, TheUpdateHostIsAQuotedTextWhateverItHolds) {
  const QString script = Bridge::bootstrap_script("evil\",x:alert(1),y:\"\n");
  EXPECT_TRUE(script.contains(QStringLiteral(R"(updateHost: "evil\",x:alert(1),y:\"\n")")))
      << script.right(400).toStdString();
  EXPECT_FALSE(script.contains(QStringLiteral("__UPDATE_HOST__")));
  EXPECT_TRUE(Bridge::bootstrap_script("").contains(QStringLiteral(R"(updateHost: "")")));
}

}  // namespace
}  // namespace orvanta::host::qt
