#pragma once
// Reading the switcher captures and command vectors kept in tests/fixtures/atem.
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem::testing {

inline std::string fixture_path(const std::string& name) {
  return std::string(ORVANTA_SOURCE_DIR) + "/tests/fixtures/atem/" + name;
}

inline Bytes from_hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  if (digits.size() % 2 != 0) throw std::runtime_error("odd hex length: " + text);
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// One payload per line: what the switcher sent after each packet's 12-byte header.
inline std::vector<Bytes> load_dump(const std::string& name) {
  std::ifstream in(fixture_path(name));
  if (!in) throw std::runtime_error("cannot open " + name);
  std::vector<Bytes> packets;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) packets.push_back(from_hex(line));
  return packets;
}

inline nlohmann::json load_vectors() {
  std::ifstream in(fixture_path("command-vectors.json"));
  if (!in) throw std::runtime_error("cannot open command-vectors.json");
  return nlohmann::json::parse(in);
}

// The vectors give positions in 1/100 and sizes and crops in 1/1000 of the wire units.
inline int position_units(double v) { return static_cast<int>(std::lround(v * 100.0)); }
inline int fraction_units(double v) { return static_cast<int>(std::lround(v * 1000.0)); }

}  // namespace orvanta::daemon::atem::testing
