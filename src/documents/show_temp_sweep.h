#pragma once
// A save killed mid-write leaves its temporary file, up to a whole copy of the show, beside the
// user's show. The next save of that show removes such leftovers: only the temporary files of that
// same show name, and only those whose writer (the process id in the name) no longer runs.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvanta::documents {

// The process id of `file_name` when it is a temporary file of the show `name` as show_temp_path
// names them (".<name>.<pid>.<sequence>.tmp"); none for any other name.
std::optional<long> show_temp_writer(const std::string& file_name, const std::string& name);

// Removes from `parent` the temporary files of the show `name` whose writer is neither `own_pid`
// nor still running (as `is_running` tells). Returns how many were removed; the rest stay.
std::size_t sweep_stale_show_temps(const std::filesystem::path& parent, const std::string& name, long own_pid,
                                   const std::function<bool(long)>& is_running);

}  // namespace orvanta::documents
