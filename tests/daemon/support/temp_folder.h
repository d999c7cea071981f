/*
 * Gives in-process tests a temporary directory whose files they write, read back and list by bare
 * name.
 */
#pragma once
// Test support for in-process tests: a temporary folder with small file helpers.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "temp_dir.h"

namespace orvanta::daemon::testing_support {

class TempFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  void write(const std::string& name, const std::string& content) const {
    // Binary mode keeps line endings as given, and the unnamed stream closes with the statement,
    // so the file can be read at once.
    std::ofstream(path() / name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const { return orvanta::testing::slurp(path() / name); }
  // directory_iterator promises no order, so sort before comparing several names.
  std::vector<std::string> names_starting_with(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path())) {
      const auto name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
  }

 private:
  orvanta::testing::TempDir dir_;
};

}  // namespace orvanta::daemon::testing_support
