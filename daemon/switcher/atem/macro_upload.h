#pragma once
// Storing one macro into a slot of the switcher's pool, as pure logic: the data transfer (setup, the
// switcher's chunk budgets, the file's name and description, the chunks, its end or its error) and
// then the slot's properties, which must show the macro before it counts as stored. No lock: the
// macro pool takes none. Commands come in one at a time; what to send comes back, one payload per
// packet. Time is the caller's: it gives up with abandon() when the switcher has stopped answering.
#include <cstdint>
#include <optional>
#include <vector>

#include "model/refusal.h"
#include "switcher/atem/command_frame.h"
#include "switcher/atem/macro_commands.h"
#include "switcher/macro_pool.h"

namespace orvanta::daemon::atem {

// A chunk stays within one datagram we may send, with its command header and its packet's.
inline constexpr std::size_t kMaxTransferChunk = 1392;
// "Try again" answers taken before the switcher counts as busy.
inline constexpr int kTransferRetries = 3;

class MacroUploadJob {
 public:
  MacroUploadJob(std::uint16_t transfer_id, MacroUpload upload);

  // The setup that begins the transfer.
  std::vector<Bytes> start();
  std::vector<Bytes> on_command(const RawCommand& command);
  // The slot as the switcher reports it (an MPrp); one that comes before the transfer's end counts
  // once the end has come.
  std::vector<Bytes> on_slot(const MacroProperties& slot);
  // Ends the exchange with `why` (the connection went, no answer in time); tells the switcher when a
  // transfer is still open.
  std::vector<Bytes> abandon(Refusal why);

  int index() const { return upload_.index; }
  bool transfer_done() const { return phase_ == Phase::AwaitingSlot || phase_ == Phase::AwaitingRename; }
  bool finished() const { return outcome_.has_value(); }
  // Once finished: the slot as the switcher reported it, or why not.
  const std::optional<Outcome<MacroSlot>>& outcome() const { return outcome_; }

 private:
  enum class Phase { Idle,
                     SetupSent,
                     Sending,
                     AwaitingSlot,
                     AwaitingRename,
                     Finished };

  std::vector<Bytes> on_budget(const TransferChunkBudget& budget);
  std::vector<Bytes> on_error(std::uint8_t code);
  Bytes setup() const;
  void finish(Outcome<MacroSlot> outcome);
  std::string slot_text() const;

  const std::uint16_t transfer_id_;
  const MacroUpload upload_;
  Phase phase_ = Phase::Idle;
  std::size_t sent_ = 0;  // bytes of the op list handed over so far
  bool description_sent_ = false;
  int retries_ = 0;
  std::optional<MacroProperties> early_report_;  // the slot as reported while the data still went
  std::optional<Outcome<MacroSlot>> outcome_;
};

// Where whole ops end within `limit` bytes from `from`: the stored list's ops carry their own length.
std::size_t chunk_end(ByteView ops, std::size_t from, std::size_t limit);

}  // namespace orvanta::daemon::atem
