// A scriptable stand-in for orvanta-daemon. Tests link it into a folder under the name orvanta-daemon
// and write "fake-daemon.script" beside it; the Shell under test then launches it as its service.
//
// Script lines are key=value; a key prefixed "N:" applies only to the Nth launch (1-based). Values may
// hold \r \n \t \\ and \xHH escapes, so invalid UTF-8 and carriage returns can be written.
//   write=BYTES          written to stdout at start, as is (repeatable, in order)
//   err=BYTES            written to stderr at start, as is (repeatable)
//   ready_after_ms=N     print the ready line after N ms (absent: never ready)
//   ready_line=BYTES     default "ORVANTA_DAEMON_READY\n"
//   exit_after_ms=N      end N ms after start with exit_code (default 0), or by exit_signal when set
//   ignore_shutdown=1    neither "shutdown" nor the end of stdin ends the process
//   close_stdin=1        close stdin at start and keep running (writes to it fail)
//   serve_http=1         answer GET /api/v1/status and POST /api/v1/connection on ORVANTA_PORT
//   mode= connection= product= host=   the status answered while the switcher is not cleared
//   status_code=N status_body=BYTES     a fixed answer to GET /api/v1/status instead (read anew
//                                       for every request; each request appends to
//                                       "fake-daemon.status-requests")
//   connection_code=N connection_body=BYTES   a fixed answer to POST /api/v1/connection instead
//   status_delay_ms=N    every GET /api/v1/status waits N ms before it answers (read anew too)
//   hold_output_ms=N     a forked helper keeps stdout and stderr open for N ms, so the end of this
//                        process is not seen by the Shell until the helper is gone
// Every launch appends one JSON line to "fake-daemon.launches" (pid and the ORVANTA_ environment);
// every POST /api/v1/connection appends its body to "fake-daemon.connections".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

struct Script {
  std::multimap<std::string, std::string> values;  // in file order per key

  bool has(const std::string& key) const { return values.count(key) > 0; }
  std::string get(const std::string& key, const std::string& fallback = "") const {
    auto range = values.equal_range(key);
    return range.first == range.second ? fallback : std::prev(range.second)->second;
  }
  long number(const std::string& key, long fallback) const { return has(key) ? std::stol(get(key)) : fallback; }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    auto range = values.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
  }
};

Script read_script(const fs::path& file, int launch) {
  Script script;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    if (auto colon = key.find(':'); colon != std::string::npos) {
      if (std::stoi(key.substr(0, colon)) != launch) continue;
      key = key.substr(colon + 1);
    }
    script.values.emplace(key, unescape(line.substr(eq + 1)));
  }
  return script;
}

int count_lines(const fs::path& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

json env_or_null(const char* name) {
  const char* value = std::getenv(name);
  return value ? json(value) : json(nullptr);
}

void append_line(const fs::path& file, const std::string& line) {
  std::ofstream(file, std::ios::app) << line << '\n';
}

void write_raw(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct Switcher {
  std::mutex mutex;
  json status;
};

}  // namespace

int main(int, char** argv) {
  const fs::path dir = fs::absolute(fs::path(argv[0])).parent_path();
  // Counting and recording under one lock: two stand-ins started together must not share a number.
  const int ledger = ::open((dir / "fake-daemon.launches").c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ::flock(ledger, LOCK_EX);
  const int launch = count_lines(dir / "fake-daemon.launches") + 1;
  const Script script = read_script(dir / "fake-daemon.script", launch);
  append_line(dir / "fake-daemon.launches",
              json{{"launch", launch}, {"pid", ::getpid()}, {"host", env_or_null("ORVANTA_HOST")}, {"port", env_or_null("ORVANTA_PORT")}, {"dataDir", env_or_null("ORVANTA_DATA_DIR")}, {"settingsPath", env_or_null("ORVANTA_SETTINGS_PATH")}, {"exitOnStdinClose", env_or_null("ORVANTA_EXIT_ON_STDIN_CLOSE")}}
                  .dump());
  ::flock(ledger, LOCK_UN);
  ::close(ledger);

  // Forked before any thread exists, so the helper is a plain copy of this one-threaded process.
  if (script.has("hold_output_ms")) {
    const long hold = script.number("hold_output_ms", 0);
    if (::fork() == 0) {
      ::close(STDIN_FILENO);
      std::this_thread::sleep_for(std::chrono::milliseconds(hold));
      std::_Exit(0);
    }
  }

  for (const auto& bytes : script.all("write")) write_raw(STDOUT_FILENO, bytes);
  for (const auto& bytes : script.all("err")) write_raw(STDERR_FILENO, bytes);

  Switcher switcher;
  const char* cleared = std::getenv("ORVANTA_HOST");
  if (cleared && std::string(cleared).empty()) {
    switcher.status = {{"mode", "mock"}, {"connection", "disconnected"}};
  } else {
    switcher.status = {{"mode", script.get("mode", "mock")}, {"connection", script.get("connection", "connected")}};
    if (script.has("product")) switcher.status["productIdentifier"] = script.get("product");
    if (script.has("host")) switcher.status["connectedHost"] = script.get("host");
  }

  httplib::Server server;
  std::thread serving;
  if (script.has("serve_http")) {
    server.Get("/api/v1/status", [&](const httplib::Request&, httplib::Response& res) {
      append_line(dir / "fake-daemon.status-requests", std::to_string(launch));
      // Read again on every request, so a test can change the answer of a running stand-in.
      const Script now = read_script(dir / "fake-daemon.script", launch);
      if (now.has("status_delay_ms"))
        std::this_thread::sleep_for(std::chrono::milliseconds(now.number("status_delay_ms", 0)));
      if (now.has("status_code") || now.has("status_body")) {
        res.status = static_cast<int>(now.number("status_code", 200));
        res.set_content(now.get("status_body"), "application/json");
        return;
      }
      std::lock_guard<std::mutex> lock(switcher.mutex);
      res.set_content(switcher.status.dump(), "application/json");
    });
    server.Post("/api/v1/connection", [&](const httplib::Request& req, httplib::Response& res) {
      append_line(dir / "fake-daemon.connections", req.body);
      if (script.has("connection_code")) {
        res.status = static_cast<int>(script.number("connection_code", 500));
        res.set_content(script.get("connection_body"), "application/json");
        return;
      }
      const json body = json::parse(req.body, nullptr, false);
      std::lock_guard<std::mutex> lock(switcher.mutex);
      switcher.status = {{"mode", "connected"}, {"connection", "connected"}, {"connectedHost", body.value("host", "")}};
      if (script.has("product")) switcher.status["productIdentifier"] = script.get("product");
      res.set_content(switcher.status.dump(), "application/json");
    });
    const int port = std::atoi(std::getenv("ORVANTA_PORT") ? std::getenv("ORVANTA_PORT") : "8090");
    if (!server.bind_to_port("127.0.0.1", port)) {
      std::cerr << "fake daemon: cannot bind port " << port << std::endl;
      return 3;
    }
    serving = std::thread([&] { server.listen_after_bind(); });
  }

  const bool ignore_shutdown = script.has("ignore_shutdown");
  if (script.has("close_stdin")) {
    // Still running, but whatever the Shell writes now fails.
    ::close(STDIN_FILENO);
  } else {
    std::thread([ignore_shutdown] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (line == "shutdown" && !ignore_shutdown) std::_Exit(0);
      }
      if (!ignore_shutdown) std::_Exit(0);
    }).detach();
  }

  const auto start = std::chrono::steady_clock::now();
  const long ready_after = script.number("ready_after_ms", -1);
  const long exit_after = script.number("exit_after_ms", -1);
  // A stand-in that ignores everything must still never outlive its test for long.
  const long lifetime = script.number("max_life_ms", 60'000);
  bool ready = false;
  for (;;) {
    const long elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!ready && ready_after >= 0 && elapsed >= ready_after) {
      write_raw(STDOUT_FILENO, script.get("ready_line", "ORVANTA_DAEMON_READY\n"));
      ready = true;
    }
    if (exit_after >= 0 && elapsed >= exit_after) {
      if (script.has("exit_signal")) ::raise(static_cast<int>(script.number("exit_signal", SIGKILL)));
      std::_Exit(static_cast<int>(script.number("exit_code", 0)));
    }
    if (elapsed >= lifetime) std::_Exit(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
