#pragma once
#include <cstdint>
#include <memory>

#include "host/host.h"
#include "host/process.h"

namespace orvanta::service {

// Runs, on the task pool, the handling of one process's output and end: log lines, the readiness
// marker and the termination. `generation` keeps an old process's events from changing the status.
void start_event_task(const host::AppHandle& app, std::unique_ptr<host::ProcessEvents> events,
                      std::uint64_t generation);

}  // namespace orvanta::service
