#pragma once
// A save killed mid-write leaves its temporary file, up to a whole copy of the show, beside the
// user's show. The next save of that show removes such leftovers: only the temporary files of that
// same show name written from this machine (its host name is in the file's name: in a folder shared
// over the network, another machine's process ids mean nothing here, and its save may be under way),
// and only those whose writer (the process id in the name) no longer runs.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvanta::documents {

// This machine's host name as temporary file names carry it: letters, digits and "-" kept, anything
// else (the dots of a full domain name among them) written as "-"; "host" when it has none.
std::string temp_host_tag(const std::string& host_name);
// temp_host_tag of the running machine's name.
std::string this_host_tag();

// The process id of `file_name` when it is a temporary file of the show `name` written from the host
// `host_tag`, as show_temp_path names them (".<name>.<host>.<pid>.<sequence>.tmp"); none for any
// other name, another host's file among them.
std::optional<long> show_temp_writer(const std::string& file_name, const std::string& name,
                                     const std::string& host_tag);

// Removes from `parent` the temporary files of the show `name` written from `host_tag` whose writer
// is neither `own_pid` nor still running (as `is_running` tells). Returns how many were removed; the
// rest stay.
std::size_t sweep_stale_show_temps(const std::filesystem::path& parent, const std::string& name,
                                   const std::string& host_tag, long own_pid,
                                   const std::function<bool(long)>& is_running);

}  // namespace orvanta::documents
