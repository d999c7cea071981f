#pragma once
// Bodies of the commands that keep a switcher's macro pool: the pool's size and each slot's
// properties, the data transfer that stores an op list into a slot, changing a slot's name, and the
// macro actions. Decoders take the body after the 8-byte command header and give none when it is too
// short; encoders append one whole command. Both directions are here, so that a test switcher speaks
// the same bytes.
#include <cstdint>
#include <optional>
#include <string>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem {

// The transfer store that means "the macro pool"; media stores have small numbers.
inline constexpr std::uint16_t kMacroStore = 0xFFFF;
inline constexpr std::uint8_t kMacroFileType = 3;
// Fixed fields of the file description: a name and a description with room for their zero.
inline constexpr std::size_t kFileNameField = 64;
inline constexpr std::size_t kFileDescriptionField = 128;

// _MAC: how many macro slots the switcher has.
std::optional<int> decode_macro_pool_size(ByteView body);
void encode_macro_pool_size(Bytes& out, int slots);

// MPrp: one slot as the switcher holds it.
struct MacroProperties {
  int index = 0;
  bool used = false;
  bool has_unsupported_ops = false;
  std::string name;
  std::string description;
  bool operator==(const MacroProperties&) const = default;
};
std::optional<MacroProperties> decode_macro_properties(ByteView body);
void encode_macro_properties(Bytes& out, const MacroProperties& properties);

// CMPr: a slot's name and description set.
struct MacroPropertiesChange {
  bool set_name = false;
  bool set_description = false;
  int index = 0;
  std::string name;
  std::string description;
  bool operator==(const MacroPropertiesChange&) const = default;
};
std::optional<MacroPropertiesChange> decode_macro_properties_change(ByteView body);
void encode_macro_properties_change(Bytes& out, const MacroPropertiesChange& change);

// MAct: run, stop, delete... a macro.
enum class MacroActionKind : std::uint8_t { Run = 0,
                                            Stop = 1,
                                            StopRecording = 2,
                                            InsertUserWait = 3,
                                            Continue = 4,
                                            Delete = 5 };
struct MacroAction {
  int index = 0;  // 0xFFFF for the actions that name no slot
  MacroActionKind action = MacroActionKind::Run;
  bool operator==(const MacroAction&) const = default;
};
std::optional<MacroAction> decode_macro_action(ByteView body);
void encode_macro_action(Bytes& out, const MacroAction& action);

// FTSD: the client asks to store a file of `size` bytes into slot `slot` of `store`.
struct TransferSetup {
  std::uint16_t transfer_id = 0;
  std::uint16_t store = kMacroStore;
  std::uint32_t slot = 0;
  std::uint32_t size = 0;
  std::uint8_t file_type = kMacroFileType;
  bool operator==(const TransferSetup&) const = default;
};
std::optional<TransferSetup> decode_transfer_setup(ByteView body);
void encode_transfer_setup(Bytes& out, const TransferSetup& setup);

// FTCD: the switcher says how many chunks of what size the client may send now.
struct TransferChunkBudget {
  std::uint16_t transfer_id = 0;
  std::uint32_t chunk_size = 0;
  std::uint16_t chunk_count = 0;
  bool operator==(const TransferChunkBudget&) const = default;
};
std::optional<TransferChunkBudget> decode_transfer_chunk_budget(ByteView body);
void encode_transfer_chunk_budget(Bytes& out, const TransferChunkBudget& budget);

// FTFD: the file's name and description (the hash stays zero for macros).
struct TransferFileDescription {
  std::uint16_t transfer_id = 0;
  std::string name;
  std::string description;
  bool operator==(const TransferFileDescription&) const = default;
};
std::optional<TransferFileDescription> decode_transfer_file_description(ByteView body);
void encode_transfer_file_description(Bytes& out, const TransferFileDescription& description);

// FTDa: one chunk of the file.
struct TransferData {
  std::uint16_t transfer_id = 0;
  Bytes data;
  bool operator==(const TransferData&) const = default;
};
std::optional<TransferData> decode_transfer_data(ByteView body);
void encode_transfer_data(Bytes& out, std::uint16_t transfer_id, ByteView data);
// The command's bytes beside the data it carries.
inline constexpr std::size_t kTransferDataOverhead = 8 + 4;

// FTDC (done), FTDE (error, with its code) and FTAD (the client gives up): a transfer id and a code.
struct TransferEnd {
  std::uint16_t transfer_id = 0;
  std::uint8_t code = 0;  // FTDE only
  bool operator==(const TransferEnd&) const = default;
};
namespace transfer_error {
inline constexpr std::uint8_t kTryAgain = 1;
inline constexpr std::uint8_t kNotFound = 2;
inline constexpr std::uint8_t kNotLocked = 5;
}  // namespace transfer_error
std::optional<TransferEnd> decode_transfer_end(ByteView body);
void encode_transfer_done(Bytes& out, std::uint16_t transfer_id);
void encode_transfer_error(Bytes& out, std::uint16_t transfer_id, std::uint8_t code);
void encode_transfer_abort(Bytes& out, std::uint16_t transfer_id);

}  // namespace orvanta::daemon::atem
