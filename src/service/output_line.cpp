/*
 * Cleans raw process output for the log and puts the end of a process into words.
 */
#include "service/output_line.h"

#include "util/utf8.h"

namespace orvanta::service {

namespace {

// The range from tab to CR covers tab, LF, VT, FF and CR.
bool is_trailing_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string decode_output_line(std::string_view raw) {
  // Trimming the end lets the ready marker match exactly even when its line arrives with CR LF.
  std::string out = utf8_lossy(raw);
  while (!out.empty() && is_trailing_space(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

std::string termination_message(std::optional<int> exit_code, std::optional<int> signal) {
  // The exit code wins when both values are given.
  if (exit_code) return "Orvanta's background service stopped (exit code " + std::to_string(*exit_code) + ").";
  if (signal) return "Orvanta's background service was stopped by signal " + std::to_string(*signal) + ".";
  return "Orvanta's background service stopped without an exit code.";
}

}  // namespace orvanta::service
