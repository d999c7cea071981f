// Saves a show repeatedly in its own process, for tests that need a fresh process (its counter starts
// at 0) or one they can kill at any instant. Usage: documents_save_tool TARGET COUNT [SIZE]
// COUNT 0 saves until killed; the saves alternate between two full versions of SIZE bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/show_file.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET COUNT [SIZE]\n", argv[0]);
    return 2;
  }
  const std::string target = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const std::size_t size = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 64;
  const std::string versions[2] = {"A" + std::string(size, 'a') + "A", "B" + std::string(size, 'b') + "B"};
  for (long i = 0; count == 0 || i < count; ++i) {
    const auto saved = orvanta::documents::write_show_atomically(target, versions[i % 2]);
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error().c_str());
      return 1;
    }
  }
  return 0;
}
