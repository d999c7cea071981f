#pragma once
// A private X server (Xvfb) for one process test, on a display number it picks itself, so that tests
// running at once never share a display.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace orvanta::smoke {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();  // stops the server

  // The display name (":N"), or empty when Xvfb could not start; its output goes to `log`.
  std::string start(const std::filesystem::path& log);

 private:
  pid_t pid_ = -1;
};

}  // namespace orvanta::smoke
