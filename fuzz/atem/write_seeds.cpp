// Writes the fuzz seed corpus: every captured state dump as the datagrams a switcher sends, with
// headers, in the target's input format. Usage: atem_fuzz_seeds <fixtures folder> <corpus folder>
//
// Beside each whole dump goes a compact one holding only the commands the client reads. The larger
// dumps exceed the fuzzer's input limit and would be cut before their InCm, so without the compact
// seeds the fuzzer would rarely reach a connected client with two SuperSources or the old box layout.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "switcher/atem/command_frame.h"
#include "switcher/atem/packet.h"

using namespace orvanta::daemon::atem;

namespace {

std::vector<Bytes> read_dump(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Bytes> payloads;
  std::string line;
  while (std::getline(in, line)) {
    Bytes payload;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      payload.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    if (!payload.empty()) payloads.push_back(std::move(payload));
  }
  return payloads;
}

// The same commands, only those the client reads, packed into as few datagrams as fit.
std::vector<Bytes> compact(const std::vector<Bytes>& payloads) {
  static const std::set<std::string> kept = {"_ver", "_pin", "_top", "_SSC", "SSBP", "InPr", "InCm"};
  constexpr std::size_t kRoom = kMaxSendDatagram - kHeaderSize;
  std::vector<Bytes> out(1);
  for (const auto& payload : payloads) {
    for (const auto& c : split_commands(payload)) {
      if (!kept.contains(c.name)) continue;
      const auto* start = c.body.data() - kCommandHeaderSize;
      const std::size_t size = c.body.size() + kCommandHeaderSize;
      if (out.back().size() + size > kRoom) out.emplace_back();
      out.back().insert(out.back().end(), start, start + size);
    }
  }
  return out;
}

void write_seed(const std::filesystem::path& file, const std::vector<Bytes>& payloads) {
  Bytes seed;
  std::uint16_t id = 1;
  for (const auto& payload : payloads) {
    fuzz::append_datagram(seed, build_packet({flags::kReliable, fuzz::kSession, 0, 0, id}, payload));
    id = next_packet_id(id);
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
}

}  // namespace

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
    const auto payloads = read_dump(entry.path());
    const std::string stem = entry.path().stem().string();
    write_seed(corpus / (stem + ".seed"), payloads);
    write_seed(corpus / (stem + "-compact.seed"), compact(payloads));
    ++written;
  }
  if (written == 0) {
    std::cerr << "atem_fuzz_seeds: no .data files in " << fixtures << "\n";
    return 1;
  }
  return 0;
}
