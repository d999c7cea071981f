/*
 * Formats a clock time as UTC text and builds random identifiers; the two functions share no state
 * and can be called in any order.
 */
#include "model/clock_text.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace orvanta::daemon {

std::string iso_utc(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch());
  // floor, not truncation, keeps millis within 0..999 for times before 1970: -1 ms gives second -1
  // and 999 ms, where truncating would give second 0 and -1 ms.
  auto secs = static_cast<std::time_t>(floor<seconds>(ms).count());
  const int millis = static_cast<int>(ms.count() - static_cast<long long>(secs) * 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  std::array<char, 40> buf{};
  std::snprintf(buf.data(), buf.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf.data();
}

std::string uuid_v4() {
  std::array<unsigned char, 16> b{};
  // libsodium's generator is seeded from the system; sodium_init is idempotent and thread-safe.
  if (sodium_init() < 0) {
    throw std::runtime_error("libsodium could not start");
  }
  randombytes_buf(b.data(), b.size());
  // Sets the version nibble to 4 and, on the next line, the top two bits of byte 8 to binary 10; a
  // byte 6 of 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0F]);
  }
  return out;
}

}  // namespace orvanta::daemon
