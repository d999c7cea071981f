// The packet header, command framing and command bodies against hand-made cases and the byte-exact
// vectors taken from real switchers.
#include <gtest/gtest.h>

#include "switcher/atem/command_frame.h"
#include "switcher/atem/commands.h"
#include "switcher/atem/frame_packet.h"
#include "switcher/atem/packet.h"
#include "fixtures.h"

namespace orvanta::daemon::atem {
namespace {

using testing::fraction_units;
using testing::from_hex;
using testing::position_units;

// Each case is aggregate-initialised as flags, session id, ack id, a fourth field used by the
// retransmit request, then packet id. The values sit at the edges on purpose: 32767 is the highest
// packet id, and sessions such as 0x8abc have their top bit set, so a field that is cut short or
// swapped with its neighbour makes the whole-header comparison fail.
TEST(AtemPacket, HeaderRoundTripsEveryField) {
  const PacketHeader cases[] = {
      {flags::kHello, 0x1234, 0, 0, 0},
      {flags::kAckReply, 0x8001, 32767, 0, 0},
      {flags::kReliable | flags::kAckReply, 0x8abc, 17, 0, 18},
      {flags::kReliable | flags::kRetransmit, 0x8001, 0, 0, 32767},
      {flags::kRetransmitRequest, 0x8001, 0, 5, 0},
  };
  const Bytes payload = {1, 2, 3, 4, 5};
  for (const auto& h : cases) {
    SCOPED_TRACE(static_cast<int>(h.flags));
    const Bytes datagram = build_packet(h, payload);
    // The header is 12 bytes, so each datagram here is 12 + 5 = 17 bytes. Stopping on a wrong size
    // keeps the later checks from reporting the same mistake again.
    ASSERT_EQ(datagram.size(), kHeaderSize + payload.size());
    const auto parsed = parse_packet(datagram);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->header, h);
    EXPECT_EQ(Bytes(parsed->payload.begin(), parsed->payload.end()), payload);
  }
}

TEST(AtemPacket, HeaderMatchesCapturedBytes) {
  // A hello as the switcher answers it, and a data packet with a piggybacked ack.
  const auto hello = parse_packet(from_hex("101453ab00000000003a0000 0200000100000000"));
  // The datagram length shares the first two bytes with the flags. Here 0x1014 carries length
  // 0x014 = 20, which is the 12-byte header plus the 8 payload bytes checked below; in the second
  // sample 0x880c carries 12, a header with no payload.
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->header.flags, flags::kHello);
  EXPECT_EQ(hello->header.session_id, 0x53ab);
  EXPECT_EQ(hello->payload.size(), 8u);
  const auto data = parse_packet(from_hex("880c8001000500000000 0006"));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->header.has(flags::kReliable));
  EXPECT_TRUE(data->header.has(flags::kAckReply));
  EXPECT_EQ(data->header.ack_id, 5);
  EXPECT_EQ(data->header.packet_id, 6);
}

TEST(AtemPacket, DatagramsWhoseLengthDisagreesAreDropped) {
  // This is a 32-byte datagram, 12 of header and 20 of payload, whose length field agrees with its
  // size. Each bad case below except the empty one is this datagram with one thing changed, so a
  // refusal can only come from that change.
  Bytes good = build_packet({flags::kReliable, 0x8001, 0, 0, 1}, Bytes(20, 0));
  struct Case {
    const char* what;
    Bytes datagram;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 11)},
      {"truncated payload", Bytes(good.begin(), good.end() - 1)},
      {"trailing junk", [&] { Bytes b = good; b.push_back(0xAA); return b; }()},
      {"length field larger than the datagram", [&] { Bytes b = good; b[1] = 0xFF; return b; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parse_packet(c.datagram).has_value());
  }
  // The unmodified datagram must still parse; without this check a parser that refused everything
  // would pass the loop above.
  EXPECT_TRUE(parse_packet(good).has_value());
}

// Ids are 15 bits wide and wrap from 32767 to 0, so order is judged by the forward distance modulo
// 32768. From 32760 to 3 is 11 steps forward, hence before; from 3 to 32760 is 32757 steps, hence
// not. The last two cases pin the limit: 16383 steps still count as before, while 16384, exactly
// half the circle, does not. An id is not before itself.
TEST(AtemPacket, PacketIdsCompareAcrossTheWrap) {
  struct Case {
    std::uint16_t a, b;
    bool before;
  } cases[] = {
      {1, 2, true},
      {2, 1, false},
      {5, 5, false},
      {32767, 0, true},
      {0, 32767, false},
      {32760, 3, true},
      {3, 32760, false},
      {0, 16383, true},
      {0, 16384, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(packet_id_before(c.a, c.b), c.before);
  }
  EXPECT_EQ(next_packet_id(32767), 0);
  EXPECT_EQ(next_packet_id(0), 1);
}

TEST(AtemCommandFrame, SplitsConcatenatedCommandsAndIgnoresPadding) {
  // Padding bytes 2-3 carry junk on newer firmware.
  const Bytes payload = from_hex("000cffff5f7665720002001d 000c12345f53534300000400");
  // The length at the start of a command counts its own 8-byte header, so 0x000c = 12 leaves a
  // 4-byte body and puts the next command at offset 12. The ffff and 1234 that follow the lengths
  // must have no influence on the result.
  const auto commands = split_commands(payload);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].name, "_ver");
  EXPECT_EQ(commands[0].body.size(), 4u);
  EXPECT_EQ(commands[1].name, "_SSC");
}

TEST(AtemCommandFrame, HostileFramingKeepsOnlyWholeCommandsBeforeTheFault) {
  // One whole 12-byte command goes ahead of most faults, to show that what was read before a fault
  // is kept.
  const std::string ver = "000c00005f7665720002001d";
  struct Case {
    const char* what;
    std::string hex;
    std::size_t kept;
  } cases[] = {
      {"length below the header", ver + "000400005f746f70", 1},
      {"zero length", ver + "000000005f746f70", 1},
      {"huge length", ver + "ffff00005f746f70aabbccdd", 1},
      {"length one past the end", ver + "000d00005f7665720002001d", 1},
      {"truncated header", ver + "000c0000", 1},
      {"junk tail", ver + "01", 1},
      {"nothing", "", 0},
      {"only junk", "deadbeef", 0},
  };
  // Splitting ends at the first length that cannot be right and does not look for a later command.
  // A zero length matters most, since stepping forward by it would never move on. In the
  // one-past-the-end case 0x000d claims 13 bytes where 12 remain. A tail shorter than a header,
  // such as deadbeef, yields nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes payload = from_hex(c.hex);
    const auto commands = split_commands(payload);
    EXPECT_EQ(commands.size(), c.kept);
    // The name check catches a broken _top being kept in place of the good command. The
    // one-past-the-end case repeats the name _ver, so there only the count above can tell.
    for (const auto& cmd : commands) EXPECT_EQ(cmd.name, "_ver");
  }
}

TEST(AtemCommandFrame, AppendedCommandSplitsBackToItself) {
  Bytes out;
  const Bytes body = {9, 8, 7};
  append_command(out, "InCm", body);
  append_command(out, "Time", {});
  // Commands are packed without alignment: the 3-byte body ends at offset 11 and the next header
  // starts right there, with no filler to reach an even address.
  ASSERT_EQ(out.size(), 8u + 3u + 8u);
  const auto commands = split_commands(out);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].name, "InCm");
  EXPECT_EQ(Bytes(commands[0].body.begin(), commands[0].body.end()), body);
  EXPECT_EQ(commands[1].name, "Time");
  EXPECT_TRUE(commands[1].body.empty());
}

// Builds the expected box from a vector's JSON, turning its decimal values into the integer units
// used on the wire. The source is stored under either of two keys, so both are tried. Every other
// field is read with at(), which throws when the key is absent, so an incomplete vector fails the
// test instead of being compared against a default.
WireBox wire_box_from(const nlohmann::json& c) {
  WireBox f;
  f.enabled = c.at("Enabled").get<bool>();
  f.source = c.contains("Source") ? c.at("Source").get<int>() : c.at("InputSource").get<int>();
  f.x = position_units(c.at("PositionX").get<double>());
  f.y = position_units(c.at("PositionY").get<double>());
  f.size = fraction_units(c.at("Size").get<double>());
  f.cropped = c.at("Cropped").get<bool>();
  f.crop_top = fraction_units(c.at("CropTop").get<double>());
  f.crop_bottom = fraction_units(c.at("CropBottom").get<double>());
  f.crop_left = fraction_units(c.at("CropLeft").get<double>());
  f.crop_right = fraction_units(c.at("CropRight").get<double>());
  return f;
}

// Every vector: decode its body and compare the fields; where we also send or fake the command,
// encode the fields and compare the bytes exactly.
TEST(AtemCommandVectors, EveryVectorDecodesAndEncodesByteExactly) {
  const auto vectors = testing::load_vectors();
  ASSERT_FALSE(vectors.empty());
  std::map<std::string, int> checked;
  for (const auto& v : vectors) {
    const std::string name = v.at("name");
    const auto version = v.at("firstVersion").get<ProtocolVersion>();
    const auto& c = v.at("command");
    SCOPED_TRACE(name + " v" + std::to_string(version) + " " + v.at("bytes").get<std::string>());
    // These bytes are the whole framed command, header included. The decoders get only the body
    // cut out by split_commands, while the encoders append a complete command, so their output is
    // compared with the uncut bytes.
    const Bytes bytes = from_hex(v.at("bytes").get<std::string>());
    const auto framed = split_commands(bytes);
    ASSERT_EQ(framed.size(), 1u);
    ASSERT_EQ(framed[0].name, name);
    const ByteView body = framed[0].body;
    Bytes encoded;
    if (name == "_ver") {
      EXPECT_EQ(decode_version(body), c.at("ProtocolVersion").get<ProtocolVersion>());
      encode_version(encoded, c.at("ProtocolVersion").get<ProtocolVersion>());
      EXPECT_EQ(encoded, bytes);
    } else if (name == "_pin") {
      const auto p = decode_product(body);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->name, c.at("Name").get<std::string>());
      EXPECT_EQ(p->model, c.at("Model").get<int>());
    } else if (name == "_top") {
      const auto t = decode_topology(body, version);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->mix_effects, c.at("MixEffectBlocks").get<int>());
      EXPECT_EQ(t->sources, c.at("VideoSources").get<int>());
      EXPECT_EQ(t->media_players, c.at("MediaPlayers").get<int>());
      EXPECT_EQ(t->super_sources, c.at("SuperSource").get<int>());
    } else if (name == "_SSC") {
      const auto s = decode_super_source_config(body, version);
      ASSERT_TRUE(s);
      // Vectors without an SSrcId are expected to decode as engine 0, which is also what the
      // decoder reports for layouts that have no engine byte.
      EXPECT_EQ(s->super_source, c.value("SSrcId", 0));
      EXPECT_EQ(s->box_count, c.at("Boxes").get<int>());
    } else if (name == "InPr") {
      const auto p = decode_input_properties(body);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->id, c.at("Id").get<int>());
      EXPECT_EQ(p->long_name, c.at("LongName").get<std::string>());
      EXPECT_EQ(p->short_name, c.at("ShortName").get<std::string>());
      EXPECT_EQ(p->internal_port_type, c.at("InternalPortType").get<int>());
      EXPECT_EQ(p->availability, c.at("SourceAvailability").get<int>());
    } else if (name == "SSBP") {
      const BoxStateMessage expected{c.value("SSrcId", 0), c.at("BoxIndex").get<int>(), wire_box_from(c)};
      // The decoder returns an optional, and an empty one never equals a value, so a refused body
      // fails here without a separate check.
      EXPECT_EQ(decode_box_state(body, version), expected);
      encode_box_state(encoded, expected, version);
      EXPECT_EQ(encoded, bytes);
    } else if (name == "CSBP") {
      const BoxCommand expected{c.at("Mask").get<std::uint16_t>(), c.value("SSrcId", 0),
                                c.at("BoxIndex").get<int>(), wire_box_from(c)};
      EXPECT_EQ(decode_box_command(body, version), expected);
      encode_box_command(encoded, expected, version);
      EXPECT_EQ(encoded, bytes);
    } else {
      // An unknown name fails rather than being skipped, so adding a new kind of vector also means
      // adding a branch here and a name to the list after the loop.
      ADD_FAILURE() << "vector for a command the client does not know: " << name;
    }
    ++checked[name];
  }
  // Indexing the map creates a zero count for a name that was never seen, so a vector set that has
  // lost one kind fails here instead of passing with nothing tested.
  for (const char* name : {"_ver", "_pin", "_top", "_SSC", "InPr", "SSBP", "CSBP"})
    EXPECT_GT(checked[name], 0) << name;
}

// A box that differs from `to` in exactly the fields of `mask`, so that the frame built from it to
// `to` carries that mask.
WireBox differing_in(const WireBox& to, std::uint16_t mask) {
  using namespace box_mask;
  // Numeric fields move by one unit, the smallest difference that has to set a mask bit, and
  // booleans flip. With kX and kSize in the mask, only x and size differ and everything else stays
  // equal to the target.
  WireBox from = to;
  if (mask & kEnabled) from.enabled = !to.enabled;
  if (mask & kSource) from.source = to.source + 1;
  if (mask & kX) from.x = to.x + 1;
  if (mask & kY) from.y = to.y + 1;
  if (mask & kSize) from.size = to.size + 1;
  if (mask & kCropped) from.cropped = !to.cropped;
  if (mask & kCropTop) from.crop_top = to.crop_top + 1;
  if (mask & kCropBottom) from.crop_bottom = to.crop_bottom + 1;
  if (mask & kCropLeft) from.crop_left = to.crop_left + 1;
  if (mask & kCropRight) from.crop_right = to.crop_right + 1;
  return from;
}

// A frame holding boxes of both engines is the engines' commands one after the other, each exactly
// the bytes it has alone.
TEST(AtemCommandVectors, AFrameOfBothEnginesHoldsEachCommandsOwnBytes) {
  std::vector<nlohmann::json> engine_vectors[2];
  // The frames below are built for 2.30, so only vectors from 2.28 on, where the box commands
  // carry an engine byte, can match them. SSrcId is used directly as the array index and must be 0
  // or 1.
  for (const auto& v : testing::load_vectors())
    if (v.at("name") == "CSBP" && v.at("firstVersion").get<ProtocolVersion>() >= protocol::k2_28)
      engine_vectors[v.at("command").value("SSrcId", 0)].push_back(v);
  ASSERT_FALSE(engine_vectors[0].empty());
  ASSERT_FALSE(engine_vectors[1].empty());
  int pairs = 0;
  for (const auto& first : engine_vectors[0])
    for (const auto& second : engine_vectors[1]) {
      const auto& a = first.at("command");
      const auto& b = second.at("command");
      // Pairs with different box indexes all run; a pair with equal indexes runs only while
      // nothing has been compared yet.
      if (a.at("BoxIndex") == b.at("BoxIndex") && pairs > 0) continue;  // every box pairing once is enough
      SCOPED_TRACE(first.at("bytes").get<std::string>() + " + " + second.at("bytes").get<std::string>());
      const BoxKey ka{0, a.at("BoxIndex").get<int>()};
      const BoxKey kb{1, b.at("BoxIndex").get<int>()};
      // The frame follows the order of the map's keys, so the expected bytes below depend on
      // engine 0 sorting before engine 1.
      const std::map<BoxKey, WireBox> wanted{{ka, wire_box_from(a)}, {kb, wire_box_from(b)}};
      // Plays the switcher's present state: the wanted box, altered in just the fields of that
      // vector's mask. The builder works out its mask from the differences, so it should arrive at
      // the captured one.
      const auto current = [&](BoxKey key) -> std::optional<WireBox> {
        const auto& c = key == ka ? a : b;
        return differing_in(wanted.at(key), c.at("Mask").get<std::uint16_t>());
      };
      const FramePayload frame = build_frame_payload(wanted, current, protocol::k2_30);
      Bytes expected = from_hex(first.at("bytes").get<std::string>());
      const Bytes tail = from_hex(second.at("bytes").get<std::string>());
      expected.insert(expected.end(), tail.begin(), tail.end());
      EXPECT_EQ(frame.payload, expected);
      // Both commands together must fit into one datagram once the packet header is taken off the
      // limit.
      EXPECT_EQ(split_at_commands(frame.payload, kMaxSendDatagram - kHeaderSize).size(), 1u);
      ++pairs;
    }
  // Guards against the filters above leaving so few pairs that the comparison proves little.
  EXPECT_GT(pairs, 1);
}

TEST(AtemCommands, ShortBodiesAreRefused) {
  // The filler is arbitrary; only the lengths count. Most decoders are tried one byte below their
  // minimum and then exactly at it. The minimum can depend on the version: 11 bytes of topology
  // are enough for 2.29 but not for 2.30, and a box state grows from 20 to 24 bytes at 2.28.
  const Bytes b(64, 0x11);
  auto first = [&](std::size_t n) { return ByteView(b).first(n); };
  EXPECT_FALSE(decode_version(first(3)));
  EXPECT_TRUE(decode_version(first(4)));
  EXPECT_FALSE(decode_product(first(40)));
  EXPECT_TRUE(decode_product(first(41)));
  EXPECT_FALSE(decode_topology(first(10), protocol::k2_29));
  EXPECT_TRUE(decode_topology(first(11), protocol::k2_29));
  EXPECT_FALSE(decode_topology(first(11), protocol::k2_30));
  EXPECT_FALSE(decode_super_source_config(first(2), protocol::k2_28));
  EXPECT_FALSE(decode_super_source_config(first(0), protocol::k2_27));
  EXPECT_TRUE(decode_super_source_config(first(1), protocol::k2_27));
  EXPECT_FALSE(decode_box_state(first(19), protocol::k2_27));
  EXPECT_TRUE(decode_box_state(first(20), protocol::k2_27));
  EXPECT_FALSE(decode_box_state(first(23), protocol::k2_28));
  EXPECT_TRUE(decode_box_state(first(24), protocol::k2_28));
  EXPECT_FALSE(decode_box_command(first(23), protocol::k2_22));
  EXPECT_FALSE(decode_input_properties(first(35)));
  EXPECT_TRUE(decode_input_properties(first(36)));
}

TEST(AtemCommands, BoxLayoutFollowsTheProtocolVersion) {
  // The same box from a 2.27 switcher (no SuperSource byte) and a 2.30 one, as in the captures.
  const auto old_layout = decode_box_state(from_hex("03010000032"
                                                    "0fe3e01f400000000000000000000"),
                                           protocol::k2_27);
  const auto new_layout = decode_box_state(from_hex("0103010000000320fe3e01f4000000000000000000000000"), protocol::k2_30);
  ASSERT_TRUE(old_layout && new_layout);
  EXPECT_EQ(old_layout->super_source, 0);
  EXPECT_EQ(new_layout->super_source, 1);
  EXPECT_EQ(old_layout->box, 3);
  EXPECT_EQ(new_layout->box, 3);
  // In the newer layout the leading engine byte shifts the box index from offset 0 to 1 and x from
  // offset 4 to 6, yet the decoded fields must be the same. The values are big-endian and signed:
  // 0320 is 800, and fe3e is 65086 - 65536 = -450.
  EXPECT_EQ(old_layout->fields, new_layout->fields);
  EXPECT_EQ(new_layout->fields.x, 800);
  EXPECT_EQ(new_layout->fields.y, -450);
  EXPECT_EQ(new_layout->fields.size, 500);
  EXPECT_TRUE(new_layout->fields.enabled);
}

TEST(AtemCommands, FlagBytesAreOnOnlyAtOne) {
  struct Case {
    std::uint8_t byte;
    bool on;
  } cases[] = {{0, false}, {1, true}, {2, false}, {0x80, false}, {0xFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.byte));
    for (const ProtocolVersion v : {protocol::k2_27, protocol::k2_30}) {
      Bytes state;
      // Both flags are encoded as on, so the cases that expect off can pass only if the decoder
      // really reads the bytes overwritten below.
      encode_box_state(state, {0, 1, {true, 5, 0, 0, 500, true, 0, 0, 0, 0}}, v);
      // The encoder wrote a framed command, and the decoder wants the body alone, so the 8-byte
      // header is cut off.
      Bytes body(state.begin() + 8, state.end());
      const bool newer = v >= protocol::k2_28;
      body[newer ? 2 : 1] = c.byte;    // enabled
      body[newer ? 12 : 10] = c.byte;  // cropped
      const auto decoded = decode_box_state(body, v);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->fields.enabled, c.on);
      EXPECT_EQ(decoded->fields.cropped, c.on);
      EXPECT_EQ(decoded->fields.source, 5);
    }
  }
}

// The major number is in the upper 16 bits and the minor in the lower, both printed in decimal:
// 0x00030005 gives 3.5.
TEST(AtemCommands, ProtocolVersionReadsAsMajorDotMinor) {
  EXPECT_EQ(protocol_version_text(protocol::k2_30), "2.30");
  EXPECT_EQ(protocol_version_text(protocol::k2_27), "2.27");
  EXPECT_EQ(protocol_version_text(0x00030005), "3.5");
}

TEST(AtemCommands, NameFieldsStopAtNulAndStayValidText) {
  struct Case {
    const char* what;
    std::string hex;
    std::string text;
  } cases[] = {
      {"plain", "43616d2031", "Cam 1"},
      {"junk after the terminator", "43616d00ff3132", "Cam"},
      {"no terminator", "41424344", "ABCD"},
      {"valid UTF-8 kept", "43c3a9", "C\xc3\xa9"},
      {"lone continuation byte", "41804142", "A?AB"},
      {"truncated sequence", "41e282", "A??"},
      {"overlong encoding", "c0af", "??"},
      {"control characters", "410a09", "A??"},
  };
  // Reading ends at the first NUL, so the ff behind it is never examined, and a field filled to
  // its end is taken whole. Each invalid or control byte becomes its own question mark: the
  // cut-off pair e2 82 gives two, not one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(name_field(from_hex(c.hex)), c.text);
  }
}

}  // namespace
}  // namespace orvanta::daemon::atem
