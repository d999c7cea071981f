/*
 * Runs the storing of one macro as a state machine that the caller feeds. start() gives the setup,
 * on_command answers each budget with chunks and handles the transfer's end or error, and on_slot
 * compares the reported slot with the wanted one, sending a rename if the texts differ. Only
 * finish() sets the outcome, and from then on on_command, on_slot and abandon return nothing.
 */
#include "switcher/atem/macro_upload.h"

#include <algorithm>
#include <utility>

namespace orvanta::daemon::atem {
namespace {

std::string error_meaning(std::uint8_t code) {
  switch (code) {
    case transfer_error::kTryAgain: return "busy, try again";
    case transfer_error::kNotFound: return "not found or not valid";
    case transfer_error::kNotLocked: return "the store is not locked";
    default: return "an error it does not explain";
  }
}

// Bytes 08 01 read as 0x0108, 264. The caller makes sure that two bytes are left.
std::uint16_t op_length_at(ByteView ops, std::size_t at) {
  // Little-endian, unlike the protocol's own fields.
  return static_cast<std::uint16_t>(ops[at] | (ops[at + 1] << 8));
}

}  // namespace

// With ops of 8, 12 and 8 bytes and a limit of 24, the chunk from 0 ends at 20, since the third op
// would take it to 28.
std::size_t chunk_end(ByteView ops, std::size_t from, std::size_t limit) {
  std::size_t end = from;
  while (end < ops.size()) {
    // A single leftover byte cannot hold a length; 0 sends it down the path for lists that do not
    // read as ops.
    const std::size_t length = ops.size() - end >= 2 ? op_length_at(ops, end) : 0;
    // A list that does not read as ops is cut at the limit: whole ops are a courtesy, not a rule.
    if (length < 4 || length > ops.size() - end) return std::min(ops.size(), from + limit);
    if (end + length - from > limit) break;
    end += length;
  }
  // An op longer than the whole chunk still has to go.
  return end == from ? std::min(ops.size(), from + limit) : end;
}

MacroUploadJob::MacroUploadJob(std::uint16_t transfer_id, MacroUpload upload)
    : transfer_id_(transfer_id), upload_(std::move(upload)) {}

std::string MacroUploadJob::slot_text() const { return macro_slot_text(upload_.index); }

Bytes MacroUploadJob::setup() const {
  Bytes out;
  encode_transfer_setup(out, {transfer_id_, kMacroStore, static_cast<std::uint32_t>(upload_.index),
                              static_cast<std::uint32_t>(upload_.ops.size()), kMacroFileType});
  return out;
}

// Also begins each retry, so the progress is reset and the whole file goes again. retries_ is left
// alone, or the limit on retries would never be reached.
std::vector<Bytes> MacroUploadJob::start() {
  phase_ = Phase::SetupSent;
  sent_ = 0;
  description_sent_ = false;
  return {setup()};
}

void MacroUploadJob::finish(Outcome<MacroSlot> outcome) {
  phase_ = Phase::Finished;
  outcome_ = std::move(outcome);
}

std::vector<Bytes> MacroUploadJob::on_command(const RawCommand& command) {
  if (finished()) return {};
  if (command.name == "FTCD") {
    const auto budget = decode_transfer_chunk_budget(command.body);
    // The phase check keeps a late budget from moving a job whose transfer has ended back to
    // Sending.
    if (budget && budget->transfer_id == transfer_id_ && (phase_ == Phase::SetupSent || phase_ == Phase::Sending)) {
      return on_budget(*budget);
    }
  } else if (command.name == "FTDC") {
    const auto end = decode_transfer_end(command.body);
    if (end && end->transfer_id == transfer_id_ && (phase_ == Phase::SetupSent || phase_ == Phase::Sending)) {
      phase_ = Phase::AwaitingSlot;
      // The slot may have been reported just before the transfer's end.
      if (early_report_) return on_slot(*std::exchange(early_report_, std::nullopt));
    }
  } else if (command.name == "FTDE") {
    const auto end = decode_transfer_end(command.body);
    if (end && end->transfer_id == transfer_id_ && (phase_ == Phase::SetupSent || phase_ == Phase::Sending)) {
      return on_error(end->code);
    }
  }
  return {};
}

std::vector<Bytes> MacroUploadJob::on_budget(const TransferChunkBudget& budget) {
  phase_ = Phase::Sending;
  std::vector<Bytes> out;
  if (!description_sent_) {
    // Right after the first budget and before the data, as the switcher's own software does.
    Bytes description;
    encode_transfer_file_description(description, {transfer_id_, upload_.name, upload_.description});
    out.push_back(std::move(description));
    description_sent_ = true;
  }
  // Rounds down to a multiple of 8, then caps: 1001 gives 1000 and 4000 gives 1392. A chunk size
  // below 8 gives 0, and then no data goes out.
  const std::size_t limit = std::min<std::size_t>(budget.chunk_size / 8 * 8, kMaxTransferChunk);
  if (limit == 0) return out;
  const ByteView ops(upload_.ops);
  // Sends no more chunks than the budget allows; sent_ keeps the place for the next budget.
  for (int chunk = 0; chunk < budget.chunk_count && sent_ < ops.size(); ++chunk) {
    const std::size_t end = chunk_end(ops, sent_, limit);
    Bytes data;
    encode_transfer_data(data, transfer_id_, ops.subspan(sent_, end - sent_));
    out.push_back(std::move(data));
    sent_ = end;
  }
  return out;
}

std::vector<Bytes> MacroUploadJob::on_error(std::uint8_t code) {
  // Three "try again" answers each restart the transfer; the fourth ends the job as NotReady.
  if (code == transfer_error::kTryAgain && retries_ < kTransferRetries) {
    ++retries_;
    // A report seen during the failed attempt must not vouch for the next one.
    early_report_.reset();
    return start();
  }
  if (code == transfer_error::kTryAgain) {
    finish(Refusal{RefusalKind::NotReady, "The switcher is busy and did not take the macro for " + slot_text() +
                                              "; try again in a moment. The slot is as it was."});
    return {};
  }
  const std::string meaning = "error " + std::to_string(code) + ": " + error_meaning(code);
  if (sent_ == 0) {
    finish(Refusal{RefusalKind::Rejected, "The switcher refused to store the macro in " + slot_text() + " (" + meaning + ")."});
  } else {
    finish(Refusal{RefusalKind::Rejected, "The switcher broke off storing the macro in " + slot_text() + " after " +
                                              std::to_string(sent_) + " of " + std::to_string(upload_.ops.size()) +
                                              " bytes (" + meaning + ")."});
  }
  return {};
}

std::vector<Bytes> MacroUploadJob::on_slot(const MacroProperties& slot) {
  if (slot.index != upload_.index || finished()) return {};
  if (!transfer_done()) {
    // Only the latest early report is kept. One that arrives before start() says nothing about
    // this transfer and is dropped.
    if (phase_ != Phase::Idle) early_report_ = slot;
    return {};
  }
  // An empty slot is not taken as a failure; the job goes on waiting for a later report.
  if (!slot.used) return {};
  if (slot.name == upload_.name && slot.description == upload_.description) {
    finish(MacroSlot{slot.index, true, slot.name, slot.description});
    return {};
  }
  // The rename goes out once. Later reports with other texts are passed over until one matches or
  // the caller abandons the job.
  if (phase_ == Phase::AwaitingRename) return {};
  // The file's description did not name the slot: set the name and description themselves.
  phase_ = Phase::AwaitingRename;
  Bytes change;
  encode_macro_properties_change(change, {true, true, upload_.index, upload_.name, upload_.description});
  return {change};
}

std::vector<Bytes> MacroUploadJob::abandon(Refusal why) {
  if (finished()) return {};
  // Read before finish(), which overwrites the phase. Once the transfer has ended, or before it
  // began, there is nothing to abort.
  const bool open = phase_ == Phase::SetupSent || phase_ == Phase::Sending;
  finish(std::move(why));
  if (!open) return {};
  Bytes abort;
  encode_transfer_abort(abort, transfer_id_);
  return {abort};
}

}  // namespace orvanta::daemon::atem
