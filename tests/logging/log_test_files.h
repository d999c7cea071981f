#pragma once
// Reading and preparing log files in the logging tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvanta::logging::test {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The lines of `path`, without their line feeds; a last piece without a line feed is returned too,
// so a torn record shows up as an unparsable line.
inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_text(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file of `size` bytes of 'x' ending in a line feed, as a log of earlier records would be.
inline void write_filler(const std::filesystem::path& path, std::uintmax_t size) {
  std::string text(size, 'x');
  if (size > 0) text.back() = '\n';
  write_text(path, text);
}

}  // namespace orvanta::logging::test
