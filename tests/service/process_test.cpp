/*
 * Runs small shell scripts as real child processes to check how they are prepared, spawned, fed,
 * signalled and reaped. A program is first prepared and then spawned, which yields a handle for
 * writing and killing and a separate stream of events. Tests read that stream to its end, where
 * the termination event comes last, and only then expect the pid to be reaped. Releasing the
 * handle closes the child's input, and dropping the stream must not leave the process unreaped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "host/process.h"
#include "temp_dir.h"

namespace orvanta::host {
namespace {

using Kind = ProcessEvent::Kind;

// A shell script as the program, since spawn_process passes no arguments.
std::filesystem::path script(const testing::TempDir& dir, const std::string& name, const std::string& body) {
  const auto path = dir / name;
  // The temporary stream closes at the end of this statement, which matters because Linux refuses
  // to execute a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n"
                      << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// Reports a failure by throwing, since gtest's ASSERT macros cannot be used in a function that
// returns a value; gtest turns the exception into a failed test.
SpawnedProcess start(const std::filesystem::path& program,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
  auto command = prepare_command(program);
  if (!command) throw std::runtime_error(command.error());
  command->extra_env = std::move(env);
  auto spawned = spawn_process(*command);
  if (!spawned) throw std::runtime_error(spawned.error());
  return std::move(*spawned);
}

// Blocks until the stream ends, so after it returns the process has terminated and its events have
// been collected.
std::vector<ProcessEvent> drain(ProcessEvents& events) {
  std::vector<ProcessEvent> out;
  while (auto e = events.next()) out.push_back(std::move(*e));
  return out;
}

std::vector<std::string> texts(const std::vector<ProcessEvent>& events, Kind kind) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

// After its events ended, the pid has been reaped: waiting for it finds no child.
bool reaped(int pid) { return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// Only the newline is taken off a line: "two" keeps its carriage return, the empty line counts,
// and "tail" arrives although no newline follows it.
TEST(ChildProcess, DeliversOutputLinesInOrderThenOneTermination) {
  testing::TempDir dir;
  auto p = start(script(dir, "talk", "printf 'one\\n\\ntwo\\r\\n'; printf 'oops\\n' >&2; printf 'tail'; exit 3"));
  auto events = drain(*p.events);
  EXPECT_EQ(texts(events, Kind::Stdout), (std::vector<std::string>{"one", "", "two\r", "tail"}));
  EXPECT_EQ(texts(events, Kind::Stderr), (std::vector<std::string>{"oops"}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, Kind::Terminated);
  EXPECT_EQ(events.back().exit_code, 3);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.kind == Kind::Terminated; }), 1);
  // Asking again after the end gives nothing and does not block.
  EXPECT_FALSE(p.events->next());
  EXPECT_TRUE(reaped(p.handle->pid()));
}

TEST(ChildProcess, PassesRawBytesAndTheAddedEnvironment) {
  testing::TempDir dir;
  ::setenv("ORVANTA_PROCESS_TEST_INHERITED", "kept", 1);
  ::setenv("ORVANTA_PROCESS_TEST_REPLACED", "old", 1);
  // The shell form ${NAME-unset} yields "unset" only for a missing variable, so "[]" shows that an
  // empty value was passed on as empty. The octal \377 is the byte 0xff, which must arrive
  // undecoded.
  auto p = start(script(dir, "env",
                        "printf '\\377\\n'; echo \"$ORVANTA_PROCESS_TEST_INHERITED\"; "
                        "echo \"$ORVANTA_PROCESS_TEST_REPLACED\"; echo \"[${ORVANTA_EMPTY-unset}]\""),
                 {{"ORVANTA_PROCESS_TEST_REPLACED", "new"}, {"ORVANTA_EMPTY", ""}});
  EXPECT_EQ(texts(drain(*p.events), Kind::Stdout), (std::vector<std::string>{"\xff", "kept", "new", "[]"}));
}

TEST(ChildProcess, ReportsASignalAsNoExitCode) {
  testing::TempDir dir;
  // With exec, sleep takes over the shell's pid, so the kill reaches it directly and no second
  // process is left holding the output pipe open for 30 seconds.
  auto p = start(script(dir, "sleeper", "echo started; exec sleep 30"));
  auto first = p.events->next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "started");
  ASSERT_TRUE(p.handle->kill());
  auto events = drain(*p.events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, Kind::Terminated);
  EXPECT_FALSE(events.back().exit_code);
  EXPECT_EQ(events.back().signal, SIGKILL);
  // Once reaped, the pid may belong to someone else: the handle refuses to signal it.
  EXPECT_FALSE(p.handle->kill());
}

TEST(ChildProcess, WritesStdinAndReleasingTheHandleClosesIt) {
  testing::TempDir dir;
  auto p = start(script(dir, "echoer", "while read line; do echo \"got $line\"; done; echo eof; exit 0"));
  ASSERT_TRUE(p.handle->write("shutdown\n"));
  auto got = p.events->next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "got shutdown");
  const int pid = p.handle->pid();
  // Closing the input makes the script's read fail, which ends its loop; it then prints "eof" and
  // exits with 0. The pid is copied beforehand because the handle is gone afterwards.
  p.handle.reset();
  auto events = drain(*p.events);
  EXPECT_EQ(texts(events, Kind::Stdout), (std::vector<std::string>{"eof"}));
  EXPECT_EQ(events.back().exit_code, 0);
  EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcess, WritingToAnEndedProcessFailsWithoutEndingTheShell) {
  testing::TempDir dir;
  auto p = start(script(dir, "quick", "exit 0"));
  // Reading to the end makes sure that the process is over before the write is tried.
  drain(*p.events);
  // The pipe's reader is gone: the write must come back as an error, not as SIGPIPE.
  Status written = p.handle->write(std::string(1 << 16, 'x'));
  EXPECT_FALSE(written);
  EXPECT_NE(written.error().find("Broken pipe"), std::string::npos) << written.error();
}

TEST(ChildProcess, AStreamDroppedEarlyStillReapsItsProcess) {
  testing::TempDir dir;
  auto p = start(script(dir, "quiet", "exit 0"));
  const int pid = p.handle->pid();
  p.events.reset();
  EXPECT_TRUE([&] {
    // Nothing announces the reaping once the stream is gone, so the pid is polled, for up to 500 ×
    // 10 ms, about 5 seconds.
    for (int i = 0; i < 500; ++i) {
      if (reaped(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }());
}

// Preparing checks the file before anything is spawned, and the error names both the path and the
// system's reason. A directory is refused as well, although its execute bits are set.
TEST(ChildProcess, PreparingAMissingOrNonExecutableProgramFails) {
  testing::TempDir dir;
  auto missing = prepare_command(dir / "orvanta-daemon");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find((dir / "orvanta-daemon").string()), std::string::npos) << missing.error();
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();

  std::ofstream(dir / "plain") << "not a program";
  std::filesystem::permissions(dir / "plain", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // As root access(X_OK) still needs one execute bit, so this holds for every user.
  auto plain = prepare_command(dir / "plain");
  EXPECT_FALSE(plain);
  EXPECT_FALSE(prepare_command(dir.path()));
}

TEST(ChildProcess, InheritsNoDescriptorOfTheShellBeyondItsThreeStreams) {
  testing::TempDir dir;
  // The Shell's libraries (the web engine above all) hold descriptors that are not marked
  // close-on-exec; the service must get none of them.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // A descriptor made by dup2 is not marked close-on-exec, so 200 would reach the child unless
  // spawning closes it. The script looks in its own /proc entry to see what is open.
  ASSERT_EQ(::dup2(leaked, 200), 200);
  auto p = start(script(dir, "fds", "for fd in 0 1 2 200; do [ -e /proc/$$/fd/$fd ] && echo \"$fd open\" || echo \"$fd closed\"; done"));
  const auto lines = texts(drain(*p.events), Kind::Stdout);
  ::close(200);
  ::close(leaked);
  EXPECT_EQ(lines, (std::vector<std::string>{"0 open", "1 open", "2 open", "200 closed"}));
}

TEST(ChildProcess, TheChildStartsWithDefaultSignalHandling) {
  testing::TempDir dir;
  // The Shell may ignore SIGPIPE or block signals on the spawning thread; its child must not inherit that.
  struct sigaction ignore {
  }, previous{};
  // Ignored signals and the blocked mask both survive an exec, so the child gets defaults only if
  // spawning resets them.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  auto p = start(script(dir, "mask", "grep -E '^(SigBlk|SigIgn)' /proc/self/status"));
  // The test's own signal state is restored right after the spawn, before any check can fail.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGPIPE, &previous, nullptr);
  for (const auto& line : texts(drain(*p.events), Kind::Stdout)) {
    const std::string mask = line.substr(line.find(':') + 1);
    const unsigned long long bits = std::stoull(mask, nullptr, 16);
    // Signal n is bit n - 1 of the hexadecimal mask: SIGPIPE, 13, is 0x1000 and SIGTERM, 15, is
    // 0x4000. Both bits must be clear in the blocked and in the ignored set.
    EXPECT_EQ(bits & (1ull << (SIGPIPE - 1)), 0u) << line;
    EXPECT_EQ(bits & (1ull << (SIGTERM - 1)), 0u) << line;
  }
}

}  // namespace
}  // namespace orvanta::host
