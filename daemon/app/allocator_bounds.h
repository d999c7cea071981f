#pragma once
// How much freed memory the allocator may keep. Every request runs on one of several threads, and an
// allocator that gives each thread a heap of its own keeps what a large write or answer freed in
// that heap; the service's memory then grows with its thread count rather than with its library.
namespace orvanta::daemon {

// Call first thing in main, before any thread starts. Where the allocator has no such settings
// (macOS), nothing is changed.
void bound_allocator_heaps();

}  // namespace orvanta::daemon
