#pragma once
// A file's bytes exactly as they are on disk, for checking what the code under test wrote.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvanta::testing {

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace orvanta::testing
