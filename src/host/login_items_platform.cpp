#include <system_error>

#include "host/login_items.h"
#include "util/paths.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace orvanta::host {

namespace fs = std::filesystem;

Result<fs::path> running_executable() {
  std::error_code ec;
#ifdef __APPLE__
  char buffer[4096];
  uint32_t size = sizeof buffer;
  if (_NSGetExecutablePath(buffer, &size) != 0) return fail("The program's own path is too long");
  fs::path self = fs::canonical(fs::path(buffer), ec);
#else
  fs::path self = fs::canonical("/proc/self/exe", ec);
#endif
  if (ec) return fail(ec.message());
  return self;
}

Result<std::unique_ptr<LoginItems>> make_platform_login_items() {
  auto program = running_executable();
  if (!program) return fail(program.error());
  LoginItemConfig config{"Orvanta", *program, {}, current_environment()};
#ifdef __APPLE__
  return make_launch_agent_login_items(std::move(config));
#else
  return make_xdg_autostart_login_items(std::move(config));
#endif
}

}  // namespace orvanta::host
