#pragma once
// The fake switcher's macro pool: the slots of its state dump, the data transfer that stores a macro
// (setup, chunk budgets, file description, chunks, done or error), name changes and macro actions,
// with switches for the ways a switcher says no and a record of the exchange for tests to read.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "switcher/atem/command_frame.h"
#include "switcher/atem/macro_commands.h"

namespace orvanta::daemon::atem::testing {

struct FakeMacro {
  bool used = false;
  std::string name;
  std::string description;
  Bytes ops;
  bool operator==(const FakeMacro&) const = default;
};

class FakeMacroPool {
 public:
  // The slots as the dump reports them.
  void load_dump(const std::vector<Bytes>& dump);
  // A command of the client's; gives the payloads to send back, one per packet.
  std::vector<Bytes> on_command(const RawCommand& command);

  // Controls.
  std::uint32_t chunk_size = 1396;
  std::uint16_t chunk_count = 180;
  int try_again_setups = 0;                  // answers this many setups with "try again" first
  std::optional<std::uint8_t> refuse_setup;  // answers every setup with this error code
  std::optional<int> error_after_chunks;     // breaks off with error 2 once this many chunks came
  bool names_from_description = true;        // false: a stored slot has no name until CMPr sets it
  bool silent_after_budget = false;          // takes the chunks but never ends the transfer
  bool report_slot_after_transfer = true;    // false: no MPrp follows the transfer's end

  // Observations.
  std::map<int, FakeMacro> slots;
  int slot_count = 0;
  std::vector<std::string> exchange;  // "FTSD", "FTCD", "FTFD", "FTDa", ... in the order they passed
  std::vector<TransferSetup> setups;
  std::vector<TransferFileDescription> descriptions;
  std::vector<std::size_t> chunk_lengths;
  std::vector<MacroPropertiesChange> changes;
  std::vector<MacroAction> actions;
  int aborts = 0;

 private:
  struct Transfer {
    TransferSetup setup;
    std::optional<TransferFileDescription> description;
    Bytes received;
    int chunks_left = 0;
    int chunks = 0;
  };
  std::vector<Bytes> on_setup(const TransferSetup& setup);
  std::vector<Bytes> on_data(const TransferData& data);
  Bytes slot_report(int index) const;
  Bytes budget(std::uint16_t transfer_id);

  std::optional<Transfer> transfer_;
};

}  // namespace orvanta::daemon::atem::testing
