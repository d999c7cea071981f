// libFuzzer target: arbitrary datagrams into a connected client (packet header, acks, command
// framing, every decoder, the state model and frame pacing), and every decoder on raw bytes. The
// state must stay inside the switcher unit ranges whatever arrives.
#include <cstdlib>

#include "fuzz_input.h"
#include "switcher/atem/client.h"

using namespace orvanta::daemon;
using namespace orvanta::daemon::atem;

namespace {

// Aborts because libFuzzer records that as a crash and keeps the input; unlike assert, it still
// works with NDEBUG defined.
void check(bool ok) {
  if (!ok) std::abort();
}

void check_ranges(const SwitcherModel& m) {
  for (int ss = 0; ss < m.super_source_count(); ++ss) {
    const auto boxes = m.boxes(ss);
    if (!boxes) continue;
    for (const BoxState& b : *boxes) {
      check(b.x >= -BoxLimits::kMaxX && b.x <= BoxLimits::kMaxX);
      check(b.y >= -BoxLimits::kMaxY && b.y <= BoxLimits::kMaxY);
      check(b.size >= BoxLimits::kMinSize && b.size <= BoxLimits::kMaxSize);
      check(b.crop_top >= 0 && b.crop_top <= BoxLimits::kMaxCropTopBottom);
      check(b.crop_bottom >= 0 && b.crop_bottom <= BoxLimits::kMaxCropTopBottom);
      check(b.crop_left >= 0 && b.crop_left <= BoxLimits::kMaxCropLeftRight);
      check(b.crop_right >= 0 && b.crop_right <= BoxLimits::kMaxCropLeftRight);
    }
  }
}

// Results are dropped, as only a crash or a sanitizer report counts here. Each body goes through
// every decoder below, whatever command name it came with.
void decode_everything(ByteView body) {
  for (ProtocolVersion v : {protocol::k2_22, protocol::k2_27, protocol::k2_28, protocol::k2_30}) {
    (void)decode_topology(body, v);
    (void)decode_super_source_config(body, v);
    (void)decode_box_state(body, v);
    (void)decode_box_command(body, v);
  }
  (void)decode_version(body);
  (void)decode_product(body);
  (void)decode_input_properties(body);
  (void)name_field(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  // Here the whole input is read as one packet's payload; further down the same bytes are read
  // again as length-prefixed datagrams.
  for (const auto& c : split_commands(input)) decode_everything(c.body);

  AtemClient client(SessionTimings{}, 1);
  // The clock is simulated and moves 3 ms per datagram, so timeouts do not depend on how fast the
  // run is: after 10 datagrams it stands at 30 ms.
  TimePoint now{};
  client.start(now);
  // The reply below reuses the session id from the client's own first packet, so start must have
  // queued one; at(0) throws on an empty list.
  const auto hello = parse_packet(client.take_outgoing().at(0));
  const std::uint8_t accepted[8] = {0x02, 0, 0, 0x01, 0, 0, 0, 0};
  client.receive(build_packet({flags::kHello, hello->header.session_id, 0, 0, 0}, accepted), now);

  for (const ByteView datagram : fuzz::split_datagrams(input)) {
    now += std::chrono::milliseconds(3);
    client.receive(datagram, now);
    client.tick(now);
    for (const auto& out : client.take_outgoing()) check(out.size() <= kMaxSendDatagram && parse_packet(out).has_value());
    if (client.connected()) {
      BoxState b;
      // The remainder keeps x between 0 and kMaxX - 1, inside what check_ranges allows, while it
      // still varies with the datagram's length.
      b.x = static_cast<int>(datagram.size()) % BoxLimits::kMaxX;
      b.crop_left = 100;
      (void)client.submit_frame(0, {{0, b}, {3, b}}, now);
      (void)client.submit_frame(1, {{1, b}}, now);
    }
    check_ranges(client.model());
  }
  return 0;
}
