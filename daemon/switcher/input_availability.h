#pragma once
// What each input may be used for, as the switcher reports it (one bit per use), and the names the
// service's state gives those bits. A box source the switcher does not allow is refused before any
// frame is sent: the switcher would otherwise drop or misread the box command.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::daemon {

namespace availability {
inline constexpr std::uint8_t kAuxiliary = 0x01;
inline constexpr std::uint8_t kMultiviewer = 0x02;
inline constexpr std::uint8_t kSuperSourceArt = 0x04;
inline constexpr std::uint8_t kSuperSourceBox = 0x08;
inline constexpr std::uint8_t kKeySource = 0x10;
inline constexpr std::uint8_t kAuxiliary1 = 0x20;
inline constexpr std::uint8_t kAuxiliary2 = 0x40;
inline constexpr std::uint8_t kWebcamOut = 0x80;
inline constexpr std::uint8_t kEvery = 0xFF;  // the mock switcher, which accepts every input anywhere
}  // namespace availability

struct AvailabilityName {
  std::uint8_t bit;
  std::string_view name;
};

// In bit order, lowest first.
inline constexpr std::array<AvailabilityName, 8> kAvailabilityNames{{
    {availability::kAuxiliary, "auxiliary"},
    {availability::kMultiviewer, "multiviewer"},
    {availability::kSuperSourceArt, "superSourceArt"},
    {availability::kSuperSourceBox, "superSourceBox"},
    {availability::kKeySource, "keySource"},
    {availability::kAuxiliary1, "auxiliary1"},
    {availability::kAuxiliary2, "auxiliary2"},
    {availability::kWebcamOut, "webcamOut"},
}};

inline std::vector<std::string_view> availability_names(std::uint8_t bits) {
  std::vector<std::string_view> names;
  for (const auto& entry : kAvailabilityNames)
    if (bits & entry.bit) names.push_back(entry.name);
  return names;
}

}  // namespace orvanta::daemon
