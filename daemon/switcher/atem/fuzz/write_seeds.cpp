// Writes the fuzz seed corpus: every captured state dump as the datagrams a switcher sends, with
// headers, in the target's input format. Usage: atem_fuzz_seeds <fixtures folder> <corpus folder>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fuzz_input.h"
#include "switcher/atem/packet.h"

using namespace orvanta::daemon::atem;

// Each line of a .data file is one payload in hex and becomes one reliable packet; a file's
// packets together make one seed. Exits with 2 on wrong arguments and 1 when the folder holds no
// .data file.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: atem_fuzz_seeds <fixtures folder> <corpus folder>\n";
    return 2;
  }
  const std::filesystem::path fixtures = argv[1];
  const std::filesystem::path corpus = argv[2];
  std::filesystem::create_directories(corpus);
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".data") continue;
    std::ifstream in(entry.path());
    Bytes seed;
    std::string line;
    // Ids start again at 1 for each file and advance only after a packet is added, so blank lines
    // leave no gap.
    std::uint16_t id = 1;
    while (std::getline(in, line)) {
      Bytes payload;
      // Two digits make a byte: "0a1f" gives 0x0A, 0x1F. A leftover last character, such as a
      // carriage return, is ignored.
      for (std::size_t i = 0; i + 1 < line.size(); i += 2) payload.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
      if (payload.empty()) continue;
      fuzz::append_datagram(seed, build_packet({flags::kReliable, fuzz::kSession, 0, 0, id}, payload));
      id = next_packet_id(id);
    }
    std::ofstream(corpus / (entry.path().stem().string() + ".seed"), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    ++written;
  }
  if (written == 0) {
    std::cerr << "atem_fuzz_seeds: no .data files in " << fixtures << "\n";
    return 1;
  }
  return 0;
}
