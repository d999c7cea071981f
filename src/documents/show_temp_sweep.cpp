/*
 * Finds and deletes a show's temporary files whose writing process is gone. File names in the
 * folder are parsed back into the pieces show_temp_path joined, and one yields a process id only
 * if the show's name, the host tag and the closing .tmp match exactly. The host tag matters in a
 * folder shared between machines, where a process id from elsewhere says nothing about the
 * processes here.
 */
#include "documents/show_temp_sweep.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <string_view>

#include "util/utf8.h"

namespace orvanta::documents {
namespace fs = std::filesystem;
namespace {

// Reads the decimal digits at the front of `text` (at least one), leaving the rest.
std::optional<long> take_number(std::string_view& text) {
  // At most 18 digits are taken, which a 64-bit long holds without overflow. A longer number
  // leaves digits behind, so the caller's next match fails.
  std::size_t digits = 0;
  while (digits < text.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0) return std::nullopt;
  long value = 0;
  for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
  text.remove_prefix(digits);
  return value;
}

bool take(std::string_view& text, std::string_view expected) {
  if (text.substr(0, expected.size()) != expected) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::string temp_host_tag(const std::string& host_name) {
  std::string tag;
  for (const char c : host_name) tag += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '-';
  return tag.empty() ? "host" : tag;
}

std::string this_host_tag() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed array and the size less one keep the name terminated even when it is cut short; a
  // failed call ends in the tag "host".
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return temp_host_tag(name);
}

std::optional<long> show_temp_writer(const std::string& file_name, const std::string& name,
                                     const std::string& host_tag) {
  std::string_view rest(file_name);
  const std::string start = "." + utf8_lossy(name) + "." + host_tag + ".";
  // With name "a.show" and tag "mac", ".a.show.mac.4021.7.tmp" gives 4021.
  if (!take(rest, start)) return std::nullopt;
  const auto pid = take_number(rest);
  if (!pid || !take(rest, ".") || !take_number(rest) || rest != ".tmp") return std::nullopt;
  return pid;
}

std::size_t sweep_stale_show_temps(const fs::path& parent, const std::string& name, const std::string& host_tag,
                                   long own_pid, const std::function<bool(long)>& is_running) {
  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec);
  // A folder that cannot be opened is not reported: the sweep removes nothing and the save goes
  // on.
  if (ec) return 0;
  for (const auto& entry : it) {
    const auto writer = show_temp_writer(entry.path().filename().string(), name, host_tag);
    if (!writer || *writer == own_pid || is_running(*writer)) continue;
    // A link or folder of that name is not one of ours.
    if (fs::symlink_status(entry.path(), ec).type() != fs::file_type::regular || ec) continue;
    if (fs::remove(entry.path(), ec) && !ec) ++removed;
  }
  return removed;
}

}  // namespace orvanta::documents
