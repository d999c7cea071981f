/*
 * Drives the command dispatcher from the outside: handlers are added by name, a call goes in with
 * JSON arguments, and a callback brings back a result or an error text. The call helper turns that
 * callback into a plain return value, so a test reads the answer on its own thread wherever the
 * handler ran. The fixture gives each test a fresh fake host, app handle, dispatcher and run
 * counter. A handler must be added before its command is called, since a listed name without one
 * is refused like an unknown name.
 */
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/commands.h"
#include "fake_host.h"

namespace orvanta::app {
namespace {

// Carries both outcomes in one value: an error text is wrapped as a JSON string, so tests read it
// with get<std::string>().
struct Answer {
  bool ok;
  Json value;  // result, or the error text
};

// A future keeps a value that was set before get_future was called, so a command that answers
// inside dispatch and one that answers later from another thread are both handled by the same
// wait.
Answer call(const Dispatcher& d, const AppHandle& app, const std::string& name, const Json& args) {
  std::promise<Answer> answered;
  d.dispatch(app, name, args, [&](CommandResult r) {
    answered.set_value(r.ok() ? Answer{true, r.value()} : Answer{false, Json(r.error())});
  });
  auto f = answered.get_future();
  EXPECT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  return f.get();
}

class DispatcherTest : public ::testing::Test {
 protected:
  // app is built from host, and members are initialised in declaration order, so host must stay
  // above it.
  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  AppHandle app{host};
  Dispatcher dispatcher;
  // Atomic because async commands such as save_show_file raise it on a pool thread while the test
  // reads it on its own.
  std::atomic<int> runs{0};
};

TEST(CommandTable, HasTheCommandsWithTheirArguments) {
  const auto& table = command_table();
  // Adding or removing a command changes this count, so it has to be updated together with the
  // table.
  ASSERT_EQ(table.size(), 14u);
  std::map<std::string, std::vector<std::string>> args;
  for (const auto& c : table)
    for (const auto& a : c.args) args[c.name].push_back(a.name);
  EXPECT_EQ(args["save_show_file"], (std::vector<std::string>{"path", "contents"}));
  EXPECT_EQ(args["read_recent_show_file"], (std::vector<std::string>{"path"}));
  EXPECT_EQ(args["record_recent_file"], (std::vector<std::string>{"path"}));
  EXPECT_EQ(args["set_menu_bar_icon"], (std::vector<std::string>{"enabled"}));
  EXPECT_EQ(args["set_launch_at_login"], (std::vector<std::string>{"enabled"}));
  EXPECT_EQ(args["set_show_title"], (std::vector<std::string>{"name", "unsaved"}));
  // A command without arguments gets no entry in the loop above, and operator[] then creates an
  // empty list. The Sync lookup below is what shows that restart_daemon is in the table at all.
  EXPECT_TRUE(args["restart_daemon"].empty());
  for (const char* sync_name : {"restart_daemon", "record_recent_file", "approve_close"}) {
    auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec& c) { return c.name == sync_name; });
    // An ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(it, table.end()) << sync_name;
    EXPECT_EQ(it->runs, Runs::Sync) << sync_name;
  }
  for (const char* async_name : {"check_daemon", "save_show_file", "read_recent_show_file"}) {
    auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec& c) { return c.name == async_name; });
    ASSERT_NE(it, table.end());
    EXPECT_EQ(it->runs, Runs::Async) << async_name;
  }
}

TEST_F(DispatcherTest, RefusesBadCallsBeforeTheCommandRuns) {
  // Both commands share this handler, so a refusal that still ran its command would show up as a
  // count above 0.
  auto counting = [this](const AppHandle&, const Json&) -> CommandResult {
    ++runs;
    return Json(nullptr);
  };
  ASSERT_TRUE(dispatcher.add("set_menu_bar_icon", counting).ok());
  ASSERT_TRUE(dispatcher.add("save_show_file", counting).ok());
  struct Case {
    std::string name;
    Json args;
    std::vector<std::string> error_names;  // every one must appear in the refusal
  };
  // A boolean argument must be a JSON boolean: "yes" and 1 are both refused. For save_show_file, a
  // missing contents and a numeric path are each named in the refusal, while an array in place of
  // the argument object has to name only the command.
  const Case cases[] = {
      {"launch_rockets", Json::object(), {"unknown command", "launch_rockets"}},
      {"set_menu_bar_icon", Json::object(), {"enabled", "set_menu_bar_icon"}},
      {"set_menu_bar_icon", Json{{"enabled", "yes"}}, {"enabled", "set_menu_bar_icon"}},
      {"set_menu_bar_icon", Json{{"enabled", 1}}, {"enabled", "set_menu_bar_icon"}},
      {"save_show_file", Json{{"path", "/tmp/a.orvanta"}}, {"contents", "save_show_file"}},
      {"save_show_file", Json{{"path", 3}, {"contents", ""}}, {"path", "save_show_file"}},
      {"save_show_file", Json::array(), {"save_show_file"}},
      // Known name whose behaviour is not registered in this build.
      {"open_logs_folder", Json::object(), {"unknown command", "open_logs_folder"}},
  };
  for (const auto& c : cases) {
    Answer a = call(dispatcher, app, c.name, c.args);
    ASSERT_FALSE(a.ok) << c.name << " " << c.args.dump();
    ASSERT_TRUE(a.value.is_string());
    for (const auto& word : c.error_names)
      EXPECT_NE(a.value.get<std::string>().find(word), std::string::npos) << a.value << " lacks " << word;
  }
  EXPECT_EQ(runs.load(), 0);
  // The same handlers accept well-formed calls, so the refusals above came from the arguments and
  // not from the registration. An empty contents string counts as present. These two calls take
  // runs from 0 to 2.
  EXPECT_TRUE(call(dispatcher, app, "set_menu_bar_icon", Json{{"enabled", true}}).ok);
  EXPECT_TRUE(call(dispatcher, app, "save_show_file", Json{{"path", "p"}, {"contents", ""}}).ok);
  EXPECT_EQ(runs.load(), 2);
}

TEST_F(DispatcherTest, AddRefusesNamesOutsideTheTable) {
  EXPECT_FALSE(dispatcher.add("not_a_command", [](const AppHandle&, const Json&) -> CommandResult {
                           return Json(nullptr);
                         })
                   .ok());
}

TEST_F(DispatcherTest, SyncCommandsRunOnTheCallerAndAsyncOnesOnThePool) {
  const auto caller = std::this_thread::get_id();
  std::thread::id sync_thread, async_thread;
  ASSERT_TRUE(dispatcher.add("get_most_recent_file", [&](const AppHandle&, const Json&) -> CommandResult {
                          sync_thread = std::this_thread::get_id();
                          return Json("x");
                        })
                  .ok());
  // async_thread needs no lock: the handler writes it before its answer is delivered, and the
  // future in call orders that write before the read below.
  ASSERT_TRUE(dispatcher.add("read_recent_show_file", [&](const AppHandle&, const Json& args) -> CommandResult {
                          async_thread = std::this_thread::get_id();
                          return Json(args.at("path").get<std::string>() + "!");
                        })
                  .ok());
  EXPECT_EQ(call(dispatcher, app, "get_most_recent_file", nullptr).value, Json("x"));
  EXPECT_EQ(sync_thread, caller);
  EXPECT_EQ(call(dispatcher, app, "read_recent_show_file", Json{{"path", "a"}}).value, Json("a!"));
  EXPECT_NE(async_thread, caller);
}

TEST_F(DispatcherTest, ACommandThatThrowsAnswersWithATextInsteadOfCrashing) {
  // check_daemon is an async command, and an exception that escapes a thread ends the process, so
  // the dispatcher has to catch it and put its message in the error. Only "boom" is searched for,
  // which leaves the surrounding words free to change.
  ASSERT_TRUE(dispatcher.add("check_daemon", [](const AppHandle&, const Json&) -> CommandResult {
                          throw std::runtime_error("boom");
                        })
                  .ok());
  Answer a = call(dispatcher, app, "check_daemon", nullptr);
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.value.get<std::string>().find("boom"), std::string::npos);
}

TEST_F(DispatcherTest, ShellCommandsAnswerTheVersionAndApproveQuitRequestsExitZero) {
  register_shell_commands(dispatcher);
  // The version is written out here, so changing the application's version means changing this
  // line too.
  EXPECT_EQ(call(dispatcher, app, "get_app_version", Json::object()).value, Json("1.0.11"));
  Answer quit = call(dispatcher, app, "approve_quit", Json::object());
  EXPECT_TRUE(quit.ok);
  EXPECT_TRUE(quit.value.is_null());
  // Approving a quit answers null and leaves its effect on the host: exactly one exit request,
  // with code 0.
  EXPECT_EQ(host->exit_requests(), std::vector<int>{0});
}

}  // namespace
}  // namespace orvanta::app
