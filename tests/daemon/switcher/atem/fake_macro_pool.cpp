/*
 * Answers the client's macro commands from an in-memory table of slots and notes each recognised
 * message in order. A transfer starts with a setup, which either gets an error or opens the single
 * current transfer and grants a chunk budget. Data then accumulates until the announced size is
 * reached, when the slot is written and the transfer closed. The reply switches are read while
 * commands are handled, so a test sets them before the exchange they should affect.
 */
#include "fake_macro_pool.h"

namespace orvanta::daemon::atem::testing {

void FakeMacroPool::load_dump(const std::vector<Bytes>& dump) {
  for (const auto& payload : dump) {
    for (const auto& c : split_commands(payload)) {
      if (c.name == "_MAC") slot_count = decode_macro_pool_size(c.body).value_or(slot_count);
      // A dump has no macro contents, so a loaded slot starts with empty ops and replaces any
      // earlier entry of that index.
      if (c.name == "MPrp")
        if (auto m = decode_macro_properties(c.body)) slots[m->index] = {m->used, m->name, m->description, {}};
    }
  }
}

Bytes FakeMacroPool::slot_report(int index) const {
  // An unknown index is reported as an unused, nameless slot and is not added to the table.
  const auto it = slots.find(index);
  const FakeMacro macro = it == slots.end() ? FakeMacro{} : it->second;
  Bytes out;
  encode_macro_properties(out, {index, macro.used, false, macro.name, macro.description});
  return out;
}

// Needs an open transfer, because it resets that transfer's remaining chunks along with sending
// the grant.
Bytes FakeMacroPool::budget(std::uint16_t transfer_id) {
  exchange.push_back("FTCD");
  transfer_->chunks_left = chunk_count;
  Bytes out;
  encode_transfer_chunk_budget(out, {transfer_id, chunk_size, chunk_count});
  return out;
}

std::vector<Bytes> FakeMacroPool::on_command(const RawCommand& c) {
  if (c.name == "FTSD") {
    if (auto setup = decode_transfer_setup(c.body)) {
      exchange.push_back("FTSD");
      setups.push_back(*setup);
      return on_setup(*setup);
    }
  } else if (c.name == "FTFD") {
    if (auto d = decode_transfer_file_description(c.body)) {
      exchange.push_back("FTFD");
      descriptions.push_back(*d);
      // A description with another transfer id is still recorded for the test but does not reach
      // the current transfer.
      if (transfer_ && transfer_->setup.transfer_id == d->transfer_id) transfer_->description = *d;
    }
  } else if (c.name == "FTDa") {
    if (auto data = decode_transfer_data(c.body)) {
      exchange.push_back("FTDa");
      chunk_lengths.push_back(data->data.size());
      return on_data(*data);
    }
  } else if (c.name == "FTAD") {
    exchange.push_back("FTAD");
    ++aborts;
    transfer_.reset();
  } else if (c.name == "CMPr") {
    if (auto change = decode_macro_properties_change(c.body)) {
      exchange.push_back("CMPr");
      changes.push_back(*change);
      FakeMacro& macro = slots[change->index];
      if (change->set_name) macro.name = change->name;
      if (change->set_description) macro.description = change->description;
      exchange.push_back("MPrp");
      return {slot_report(change->index)};
    }
  } else if (c.name == "MAct") {
    if (auto action = decode_macro_action(c.body)) {
      exchange.push_back("MAct");
      actions.push_back(*action);
    }
  }
  return {};
}

std::vector<Bytes> FakeMacroPool::on_setup(const TransferSetup& setup) {
  Bytes out;
  const bool fits = setup.store == kMacroStore && setup.file_type == kMacroFileType && static_cast<int>(setup.slot) < slot_count;
  if (try_again_setups > 0 || refuse_setup || !fits) {
    // "Try again" takes precedence over a fixed refusal and is used up one setup at a time; a
    // setup that does not fit gets "not found".
    const std::uint8_t code = try_again_setups > 0 ? transfer_error::kTryAgain : refuse_setup.value_or(transfer_error::kNotFound);
    if (try_again_setups > 0) --try_again_setups;
    exchange.push_back("FTDE");
    encode_transfer_error(out, setup.transfer_id, code);
    return {out};
  }
  transfer_ = Transfer{setup, std::nullopt, {}, 0, 0};
  return {budget(setup.transfer_id)};
}

std::vector<Bytes> FakeMacroPool::on_data(const TransferData& data) {
  if (!transfer_ || transfer_->setup.transfer_id != data.transfer_id) return {};
  Transfer& t = *transfer_;
  t.received.insert(t.received.end(), data.data.begin(), data.data.end());
  ++t.chunks;
  --t.chunks_left;
  std::vector<Bytes> out;
  // Checked before completion, so a limit equal to the number of chunks needed still ends in an
  // error and leaves the slot untouched.
  if (error_after_chunks && t.chunks >= *error_after_chunks) {
    Bytes error;
    exchange.push_back("FTDE");
    encode_transfer_error(error, t.setup.transfer_id, transfer_error::kNotFound);
    transfer_.reset();
    return {error};
  }
  if (silent_after_budget) return {};
  if (t.received.size() < t.setup.size) {
    // With a budget of 2 chunks of 1000 bytes and a size of 3000, the second chunk brings a new
    // grant and the third completes the transfer.
    if (t.chunks_left == 0) out.push_back(budget(t.setup.transfer_id));
    return out;
  }
  FakeMacro& macro = slots[static_cast<int>(t.setup.slot)];
  macro.used = true;
  macro.ops = t.received;
  macro.name = names_from_description && t.description ? t.description->name : "";
  macro.description = names_from_description && t.description ? t.description->description : "";
  Bytes done;
  exchange.push_back("FTDC");
  encode_transfer_done(done, t.setup.transfer_id);
  out.push_back(std::move(done));
  if (report_slot_after_transfer) {
    exchange.push_back("MPrp");
    out.push_back(slot_report(static_cast<int>(t.setup.slot)));
  }
  transfer_.reset();
  return out;
}

}  // namespace orvanta::daemon::atem::testing
