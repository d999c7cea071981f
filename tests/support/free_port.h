#pragma once
// A loopback TCP port for a test's or a benchmark's own server. Nothing holds it once this returns, so
// another process may take it before the server binds it: a server started on it must cope with that
// (DaemonProcess::start does, by starting again on a fresh port).
namespace orvanta::testing {

// A loopback TCP port that was free a moment ago; throws when the system hands out none.
int free_loopback_port();

}  // namespace orvanta::testing
