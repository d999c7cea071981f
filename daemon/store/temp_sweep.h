#pragma once
// Temporary files of the service's atomic writes outlive a run only when it was killed mid-write.
// Nothing reads them, and each can be as large as a whole library, so a start removes them.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace orvanta::daemon {

// Removes the temporary files of write_file_atomically beside each of `targets` that were last
// changed before `started` (this process's start: anything newer belongs to a run still writing).
// Returns how many were removed; files it cannot remove are left as they are.
std::size_t sweep_stale_temp_files(const std::vector<std::filesystem::path>& targets,
                                   std::filesystem::file_time_type started);

}  // namespace orvanta::daemon
