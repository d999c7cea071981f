#pragma once
// What the Shell knows about its background service at this moment.
#include <string>

namespace orvanta::service {

struct DaemonStatus {
  enum class Kind { Starting,
                    Running,
                    Restarting,
                    DevelopmentServer,
                    Stopped };

  Kind kind = Kind::Starting;
  std::string message;  // why the service is unusable; only meaningful for Stopped

  static DaemonStatus starting() { return {Kind::Starting, {}}; }
  static DaemonStatus running() { return {Kind::Running, {}}; }
  static DaemonStatus restarting() { return {Kind::Restarting, {}}; }
  static DaemonStatus development_server() { return {Kind::DevelopmentServer, {}}; }
  static DaemonStatus stopped(std::string why) { return {Kind::Stopped, std::move(why)}; }

  // "running": the service answers requests.
  bool is_running() const { return kind == Kind::Running || kind == Kind::DevelopmentServer; }
  // "launching": the end of a start or restart is still awaited.
  bool is_launching() const { return kind == Kind::Starting || kind == Kind::Restarting; }
  bool is(Kind k) const { return kind == k; }

  bool operator==(const DaemonStatus&) const = default;
};

// Status menu wording, e.g. "Daemon: Running".
const char* daemon_status_label(const DaemonStatus& status);

}  // namespace orvanta::service
