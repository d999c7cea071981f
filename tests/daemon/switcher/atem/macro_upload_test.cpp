// Storing a macro into a real switcher's pool and running it: the macro commands' bytes, the chunks,
// and the whole exchange of the AtemSwitcher against the fake switcher on loopback, including the
// ways a switcher says no.
#include <gtest/gtest.h>

#include <future>

#include "fake_switcher.h"
#include "fixtures.h"
#include "macro/macro_binary.h"
#include "report_log.h"
#include "switcher/atem/atem_switcher.h"
#include "switcher/atem/macro_upload.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;
using macro::MacroOp;
using macro::MacroOps;
using macro::OpKind;
using testing::eventually;
using testing::FakeSwitcher;
using testing::from_hex;

// Box 1 of SuperSource 1 from x 0 to x -8 with one frame between.
const MacroOps kWorkedExample{{OpKind::BoxX, 0, 0, 0}, {OpKind::Sleep, 0, 0, 1}, {OpKind::BoxX, 0, 0, -800}};

// Drops the 8 bytes in front of a command's body: length, two more bytes and the four-letter name.
// The decoders take the body alone, as split_commands hands it out. The command must be at least 8
// bytes long.
Bytes body_of(const Bytes& command) { return Bytes(command.begin() + 8, command.end()); }

// Pins the encoders to literal bytes, so a layout mistake shows even if the matching decoder
// shares it. The file description is too long to spell out and is checked by offsets instead.
TEST(MacroCommands, EncodeTheBytesOfTheWorkedExampleUpload) {
  const Bytes ops = macro::macro_op_bytes(kWorkedExample);
  struct Case {
    std::string label;
    Bytes encoded;
    std::string bytes;
  };
  Bytes setup, data, change, run;
  encode_transfer_setup(setup, {1, kMacroStore, 9, 32, kMacroFileType});
  // The three ops take 12 + 8 + 12 = 32 bytes, so the command is 8 + 4 + 32 = 44 (0x2C) long. The
  // last op's -800 hundredths ends as 00 00 F8 FF, which is -8 times 65536 in little-endian order.
  encode_transfer_data(data, 1, ops);
  // The length 0x28 is 8 + 8 + 9 + 15: command header, fixed fields, name and description. The two
  // true flags together make the leading 03.
  encode_macro_properties_change(change, {true, true, 9, "ssrc-move", "box 1 x 0 to -8"});
  encode_macro_action(run, {9, MacroActionKind::Run});
  const Case cases[] = {
      {"FTSD", setup, "00 18 00 00 46 54 53 44 00 01 FF FF 00 00 00 09 00 00 00 20 03 00 00 00"},
      {"FTDa", data,
       "00 2C 00 00 46 54 44 61 00 01 00 20 0C 00 A2 01 00 00 00 00 00 00 00 00 08 00 07 00 01 00 00 00 0C 00 A2 01 00 00 00 00 00 00 F8 FF"},
      {"CMPr", change, "00 28 00 00 43 4D 50 72 03 00 00 09 00 09 00 0F" + std::string(" 73 73 72 63 2D 6D 6F 76 65") + " 62 6F 78 20 31 20 78 20 30 20 74 6F 20 2D 38"},
      {"MAct", run, "00 0C 00 00 4D 41 63 74 00 09 00 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.encoded, from_hex(c.bytes)) << c.label;

  Bytes description;
  encode_transfer_file_description(description, {1, "ssrc-move", "box 1 x 0 to -8"});
  // 220 is 8 for the command header, 2 for the transfer id, 64 for the name, 128 for the
  // description and 18 trailing zero bytes. That puts the name at 10, the description at 74 and
  // the tail at 202.
  ASSERT_EQ(description.size(), 220u);
  EXPECT_EQ(Bytes(description.begin(), description.begin() + 10), from_hex("00 DC 00 00 46 54 46 44 00 01"));
  EXPECT_EQ(std::string(description.begin() + 10, description.begin() + 19), "ssrc-move");
  EXPECT_EQ(description[19], 0) << "the name is zero-padded to 64 bytes";
  EXPECT_EQ(std::string(description.begin() + 74, description.begin() + 89), "box 1 x 0 to -8");
  EXPECT_TRUE(std::all_of(description.begin() + 202, description.end(), [](std::uint8_t b) { return b == 0; })) << "no hash";
  EXPECT_EQ(decode_transfer_file_description(body_of(description)), (TransferFileDescription{1, "ssrc-move", "box 1 x 0 to -8"}));
}

// Reads the pool size and slots from a captured dump first, then sends each encoder's output
// through its decoder. The capture matters because a round trip alone would not notice an error
// made the same way in both directions.
TEST(MacroCommands, ReadWhatTheSwitcherSendsAndWhatTheyWrite) {
  // Every model's dump names its pool of 100 and reports each slot.
  const auto dump = testing::load_dump("2me-v8.1.data");
  int slots = 0;
  std::vector<MacroProperties> reported;
  for (const auto& payload : dump) {
    for (const auto& c : split_commands(payload)) {
      // An undecodable size becomes -1, so it fails the check below instead of passing for a dump
      // without the command.
      if (c.name == "_MAC") slots = decode_macro_pool_size(c.body).value_or(-1);
      if (c.name == "MPrp") reported.push_back(*decode_macro_properties(c.body));
    }
  }
  EXPECT_EQ(slots, 100);
  ASSERT_EQ(reported.size(), 100u);
  // At least one used slot must have a name; otherwise a decoder that lost every name would still
  // pass the count.
  EXPECT_TRUE(std::any_of(reported.begin(), reported.end(), [](const MacroProperties& p) { return p.used && !p.name.empty(); }));

  Bytes budget, done, error, properties, pool;
  encode_transfer_chunk_budget(budget, {7, 1396, 180});
  encode_transfer_done(done, 7);
  encode_transfer_error(error, 7, transfer_error::kTryAgain);
  encode_macro_properties(properties, {4, true, false, "Go wide", "Orvanta: Wide"});
  encode_macro_pool_size(pool, 100);
  EXPECT_EQ(decode_transfer_chunk_budget(body_of(budget)), (TransferChunkBudget{7, 1396, 180}));
  EXPECT_EQ(decode_transfer_end(body_of(done)), (TransferEnd{7, 0}));
  // A normal end and an error decode into the same type. Zero stands for the normal end, and
  // kTryAgain comes through as 1.
  EXPECT_EQ(decode_transfer_end(body_of(error)), (TransferEnd{7, 1}));
  EXPECT_EQ(decode_macro_properties(body_of(properties)), (MacroProperties{4, true, false, "Go wide", "Orvanta: Wide"}));
  EXPECT_EQ(body_of(properties).size() % 4, 0u) << "strings are padded to 4 bytes";
  EXPECT_EQ(decode_macro_pool_size(body_of(pool)), 100);
  // Slot 4, used, with a name length of 9 and a description length of 0, but only two bytes of
  // text follow. The decoder has to refuse this and not read beyond the body.
  const Bytes cut_short = from_hex("00 04 01 00 00 09 00 00 41 42");
  EXPECT_FALSE(decode_macro_properties(cut_short)) << "a name longer than the body";
}

// chunk_end takes a start offset and a size limit and returns an absolute end offset, not a
// length. The ops end at 12, 20, 32, 40, 52, 60 and so on up to 120.
TEST(MacroUploadChunks, EndOnWholeOpsWithinTheLimit) {
  MacroOps ops;
  for (int i = 0; i < 6; ++i) {
    ops.push_back({OpKind::BoxX, 0, 0, i});
    ops.push_back({OpKind::Sleep, 0, 0, 1});
  }
  const Bytes bytes = macro::macro_op_bytes(ops);  // 12 + 8 bytes, six times: 120
  struct Case {
    std::size_t from, limit, end;
  };
  // A limit of 39 from 0 stops at 32, since the next op ends at 40. From 20 a limit of 24 reaches
  // 44, so the end is 40. With a limit of 8 not even the first 12-byte op fits; the cut then falls
  // at the limit itself, so the upload still moves forward.
  const Case cases[] = {{0, 1392, 120}, {0, 40, 40}, {0, 39, 32}, {0, 24, 20}, {20, 24, 40}, {0, 8, 8}, {100, 1392, 120}};
  for (const Case& c : cases) EXPECT_EQ(chunk_end(bytes, c.from, c.limit), c.end) << c.from << " / " << c.limit;
}

// The names of the commands in payloads, in order.
std::vector<std::string> names_of(const std::vector<Bytes>& payloads) {
  std::vector<std::string> names;
  for (const auto& payload : payloads)
    for (const auto& c : split_commands(payload)) names.push_back(c.name);
  return names;
}

// Hands one encoded command to the job.
std::vector<Bytes> feed(MacroUploadJob& job, const Bytes& command) { return job.on_command(split_commands(command).at(0)); }

// Drives the job by hand, without a connection, to fix an order of events the loopback tests do
// not produce: the slot report arrives before the transfer's end. The job has to remember the
// report and finish only when its own transfer ends.
TEST(MacroUploadJob, TakesTheSlotReportedJustBeforeTheTransfersEndAndIgnoresOtherTransfers) {
  MacroUploadJob job(7, {2, macro::macro_op_bytes(kWorkedExample), "Early", "Orvanta: Early"});
  EXPECT_EQ(names_of(job.start()), (std::vector<std::string>{"FTSD"}));
  Bytes other_budget, budget, other_done, done;
  // The job owns transfer 7. Messages for transfer 8 must neither start its data nor finish it.
  encode_transfer_chunk_budget(other_budget, {8, 1396, 10});
  encode_transfer_chunk_budget(budget, {7, 1396, 10});
  encode_transfer_done(other_done, 8);
  encode_transfer_done(done, 7);
  EXPECT_TRUE(feed(job, other_budget).empty()) << "another transfer's budget";
  // The first budget releases the description and then the data. The 32 bytes of ops fit one
  // chunk, so a single FTDa follows.
  EXPECT_EQ(names_of(feed(job, budget)), (std::vector<std::string>{"FTFD", "FTDa"}));
  EXPECT_TRUE(job.on_slot({2, true, false, "Early", "Orvanta: Early"}).empty());
  EXPECT_FALSE(job.finished()) << "a slot reported while the data still goes is not yet the macro";
  EXPECT_TRUE(feed(job, other_done).empty());
  EXPECT_FALSE(job.finished());
  // The remembered slot report already shows the wanted name and description, so the end calls for
  // no further command and the job finishes at once.
  EXPECT_TRUE(feed(job, done).empty());
  ASSERT_TRUE(job.finished());
  ASSERT_TRUE(*job.outcome());
  // Two dereferences are needed: the first opens the optional that is empty until the job
  // finishes, the second the outcome, which holds either a slot or a refusal.
  EXPECT_EQ(**job.outcome(), (MacroSlot{2, true, "Early", "Orvanta: Early"}));
}

// Abandoning must tell the switcher to drop a transfer that is still open, but must not send an
// abort for one that has already ended. Both ways the job counts as finished.
TEST(MacroUploadJob, AbandonedItCallsTheTransferOffOnlyWhileItIsOpen) {
  MacroUploadJob open(3, {1, macro::macro_op_bytes(kWorkedExample), "Open", ""});
  open.start();
  EXPECT_EQ(names_of(open.abandon(Refusal{RefusalKind::Unreachable, "gone"})), (std::vector<std::string>{"FTAD"}));
  ASSERT_TRUE(open.finished());
  // The caller's refusal becomes the job's outcome unchanged, so whoever waits for the upload gets
  // that reason.
  EXPECT_EQ(open.outcome()->refusal().message, "gone");

  MacroUploadJob done(4, {1, macro::macro_op_bytes(kWorkedExample), "Done", ""});
  done.start();
  Bytes budget, end;
  encode_transfer_chunk_budget(budget, {4, 1396, 10});
  encode_transfer_done(end, 4);
  feed(done, budget);
  // The transfer ends here without any slot report, so the job is still waiting for the macro to
  // show up. Abandoning it in this state finishes it and sends nothing.
  feed(done, end);
  EXPECT_TRUE(done.abandon(Refusal{RefusalKind::Unreachable, "no name came"}).empty()) << "the transfer has ended";
  EXPECT_TRUE(done.finished());
}

bool connected(const Switcher& s) { return s.status().connection == "connected"; }

// A move of many frames: several chunks of whole ops.
MacroOps long_move(int frames) {
  // Gives 13 ops per frame, three for each of four boxes and one sleep; 40 frames make 520 ops.
  // The values vary with frame and box, so ops that were lost or swapped show up in a comparison.
  MacroOps ops;
  for (int f = 0; f < frames; ++f) {
    for (int box = 0; box < 4; ++box) {
      ops.push_back({OpKind::BoxX, 0, box, f * 10 - box});
      ops.push_back({OpKind::BoxY, 0, box, -f * 5});
      ops.push_back({OpKind::BoxSize, 0, box, 300 + f});
    }
    ops.push_back({OpKind::Sleep, 0, 0, 2});
  }
  return ops;
}

// Runs a real AtemSwitcher against the fake over loopback. Tests call connect first, set the
// pool's switches through core, store a macro and then compare the outcome with what the pool
// recorded. The fake runs on its own thread, so its state is reached only under its lock.
class MacroStore : public ::testing::Test {
 protected:
  void connect(const std::string& dump = "mini-extreme-v8.6.data") {
    // The fake must exist first, since the client needs the free port it was given. The wait for
    // the connection matters because store_macro and run_macro are refused before that.
    fake_.emplace(dump);
    atem_.emplace("127.0.0.1", fake_->port(), reports_.sink());
    ASSERT_TRUE(eventually([&] { return connected(*atem_); }));
  }
  Outcome<MacroSlot> store(const MacroUpload& upload, std::chrono::milliseconds wait = 5s) {
    return atem_->store_macro(upload, std::chrono::steady_clock::now() + wait);
  }
  template <class F>
  auto core(F&& f) {
    // Both this and with_core return by plain auto, so the result is copied while the lock is
    // held. Tests therefore compare snapshots, not state the fake's thread may be changing.
    return fake_->with_core([&](testing::FakeSwitcherCore& c) { return f(c.macros); });
  }
  std::map<int, testing::FakeMacro> fake_slots() {
    return core([](testing::FakeMacroPool& p) { return p.slots; });
  }

  // Members are destroyed in reverse order: the switcher goes first, while the fake it talks to
  // and the log behind its report sink still exist.
  testing::ReportLog reports_;
  std::optional<FakeSwitcher> fake_;
  std::optional<AtemSwitcher> atem_;
};

// Compares the client's view with the fake's slots, which were both read from the same dump, so a
// slot that was lost, shifted or misread on the way shows up by its index.
TEST_F(MacroStore, ReportsThePoolTheSwitcherSentAtConnect) {
  connect("2me-v8.1.data");
  const auto pool = atem_->macro_pool();
  ASSERT_TRUE(pool);
  ASSERT_EQ(pool->size(), 100u);
  const auto fake = fake_slots();
  for (const MacroSlot& slot : *pool) {
    const testing::FakeMacro& held = fake.at(slot.index);
    EXPECT_EQ(slot, (MacroSlot{slot.index, held.used, held.name, held.description})) << slot.index;
  }
}

TEST_F(MacroStore, StoresTheOpsInChunksOfWholeOpsAndTheSlotShowsTheMacro) {
  connect();
  core([](testing::FakeMacroPool& p) {
    p.chunk_count = 2;  // the budget runs out and is given again
    return 0;
  });
  const MacroOps ops = long_move(40);
  const Bytes bytes = macro::macro_op_bytes(ops);
  // More than three full chunks means at least four, and with two chunks per budget at least one
  // more budget must be given.
  ASSERT_GT(bytes.size(), 3 * kMaxTransferChunk) << "the move must take several chunks and budgets";
  const auto slot = store({17, bytes, "Long move", "Orvanta: Long move"});
  ASSERT_TRUE(slot) << slot.refusal().message;
  EXPECT_EQ(*slot, (MacroSlot{17, true, "Long move", "Orvanta: Long move"}));

  const auto held = fake_slots().at(17);
  EXPECT_TRUE(held.used);
  EXPECT_EQ(held.name, "Long move");
  // Decoding the stored bytes and comparing ops shows that the chunks were joined in order with
  // nothing missing or doubled.
  const auto stored = macro::macro_ops_from_bytes(held.ops);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, ops);

  const auto exchange = core([](testing::FakeMacroPool& p) { return p.exchange; });
  const auto chunks = core([](testing::FakeMacroPool& p) { return p.chunk_lengths; });
  const auto setups = core([](testing::FakeMacroPool& p) { return p.setups; });
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].store, kMacroStore);
  EXPECT_EQ(setups[0].slot, 17u);
  EXPECT_EQ(setups[0].size, bytes.size());
  EXPECT_EQ(setups[0].file_type, kMacroFileType);
  // Setup, a budget, the description, then two chunks per budget until the end.
  std::vector<std::string> expected{"FTSD", "FTCD", "FTFD"};
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // A new budget comes before chunks 2, 4 and so on, counted from zero. Four chunks give FTSD
    // FTCD FTFD FTDa FTDa FTCD FTDa FTDa FTDC MPrp.
    if (i > 0 && i % 2 == 0) expected.push_back("FTCD");
    expected.push_back("FTDa");
  }
  expected.push_back("FTDC");
  // The slot report follows the end here, and no CMPr appears because the file description already
  // set the name.
  expected.push_back("MPrp");
  EXPECT_EQ(exchange, expected);
  std::size_t at = 0;
  for (const std::size_t length : chunks) {
    EXPECT_LE(length, kMaxTransferChunk);
    // Each chunk has to decode by itself, which fails if an op was cut in two. The running offset
    // must end exactly at the total size, so no byte is left out.
    EXPECT_TRUE(macro::macro_ops_from_bytes(std::span(bytes).subspan(at, length))) << "a chunk of whole ops at byte " << at;
    at += length;
  }
  EXPECT_EQ(at, bytes.size());
  // The pool the client reports must show the new macro too, not just the outcome returned by the
  // store.
  EXPECT_EQ((*atem_->macro_pool())[17], *slot);
}

TEST_F(MacroStore, StoresTheWorkedExampleWithTheDocumentedSetup) {
  connect();
  const auto slot = store({9, macro::macro_op_bytes(kWorkedExample), "ssrc-move", "box 1 x 0 to -8"});
  ASSERT_TRUE(slot) << slot.refusal().message;
  const auto setups = core([](testing::FakeMacroPool& p) { return p.setups; });
  ASSERT_EQ(setups.size(), 1u);
  // The first transfer of a connection is number 1, as in the example.
  EXPECT_EQ(setups[0], *decode_transfer_setup(from_hex("00 01 FF FF 00 00 00 09 00 00 00 20 03 00 00 00")));
  const auto descriptions = core([](testing::FakeMacroPool& p) { return p.descriptions; });
  ASSERT_EQ(descriptions.size(), 1u);
  EXPECT_EQ(descriptions[0], (TransferFileDescription{1, "ssrc-move", "box 1 x 0 to -8"}));
  EXPECT_EQ(fake_slots().at(9).ops, macro::macro_op_bytes(kWorkedExample));
}

// With this switch off the fake stores the ops but takes no name from the description. The client
// has to notice that in the slot report and set name and description itself, with exactly one
// change command.
TEST_F(MacroStore, SetsTheNameWhenTheFileDescriptionDidNot) {
  connect();
  core([](testing::FakeMacroPool& p) {
    p.names_from_description = false;
    return 0;
  });
  const auto slot = store({3, macro::macro_op_bytes(kWorkedExample), "Named after", "Orvanta: Named after"});
  ASSERT_TRUE(slot) << slot.refusal().message;
  EXPECT_EQ(*slot, (MacroSlot{3, true, "Named after", "Orvanta: Named after"}));
  const auto changes = core([](testing::FakeMacroPool& p) { return p.changes; });
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (MacroPropertiesChange{true, true, 3, "Named after", "Orvanta: Named after"}));
  EXPECT_EQ(fake_slots().at(3).name, "Named after");
}

// Covers both sides of the retry limit. With kTransferRetries refusals the last permitted attempt
// succeeds, making kTransferRetries + 1 setups; one refusal more uses up the attempts.
TEST_F(MacroStore, TriesAgainWhenTheSwitcherSaysSoAndReportsABusySwitcher) {
  connect();
  core([](testing::FakeMacroPool& p) {
    p.try_again_setups = kTransferRetries;
    return 0;
  });
  const auto slot = store({5, macro::macro_op_bytes(kWorkedExample), "Patient", ""});
  ASSERT_TRUE(slot) << slot.refusal().message;
  EXPECT_EQ(core([](testing::FakeMacroPool& p) { return p.setups.size(); }), static_cast<std::size_t>(kTransferRetries + 1));

  // Taken after the first store, which filled slot 5, so the comparison below concerns the failed
  // store alone.
  const auto before = fake_slots();
  core([](testing::FakeMacroPool& p) {
    p.try_again_setups = kTransferRetries + 1;
    return 0;
  });
  const auto busy = store({6, macro::macro_op_bytes(kWorkedExample), "Too busy", ""});
  ASSERT_FALSE(busy);
  // Running out of retries counts as NotReady, not Rejected: the switcher was busy and did not
  // turn the macro down.
  EXPECT_EQ(busy.refusal().kind, RefusalKind::NotReady);
  EXPECT_NE(busy.refusal().message.find("busy"), std::string::npos) << busy.refusal().message;
  EXPECT_EQ(fake_slots(), before);
}

TEST_F(MacroStore, ARefusedOrBrokenOffTransferChangesNothingAndSaysWhy) {
  connect();
  struct Case {
    std::string label;
    std::function<void(testing::FakeMacroPool&)> arrange;
    std::string says;
  };
  const Case cases[] = {
      {"setup refused", [](testing::FakeMacroPool& p) { p.refuse_setup = transfer_error::kNotFound; }, "refused to store the macro in slot 12"},
      {"broken off mid-way",
       [](testing::FakeMacroPool& p) {
         // Both cases share one fake, so the refusal set by the first must be cleared or the
         // second would never get as far as its chunks.
         p.refuse_setup.reset();
         p.error_after_chunks = 2;
       },
       "broke off storing the macro in slot 12 after"},
  };
  const Bytes bytes = macro::macro_op_bytes(long_move(40));
  for (const Case& c : cases) {
    core([&](testing::FakeMacroPool& p) {
      c.arrange(p);
      return 0;
    });
    const auto pool_before = atem_->macro_pool();
    const auto fake_before = fake_slots();
    // The store uses index 11 while the expected messages say slot 12: the text for people counts
    // from one.
    const auto refused = store({11, bytes, "Refused", ""});
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.refusal().kind, RefusalKind::Rejected) << c.label;
    EXPECT_NE(refused.refusal().message.find(c.says), std::string::npos) << c.label << ": " << refused.refusal().message;
    EXPECT_EQ(fake_slots(), fake_before) << c.label;
    EXPECT_EQ(atem_->macro_pool(), pool_before) << c.label;
  }
}

TEST_F(MacroStore, GivesUpWithASentenceWhenTheSwitcherStopsAnsweringAndTakesOneAtATime) {
  connect();
  core([](testing::FakeMacroPool& p) {
    p.silent_after_budget = true;
    return 0;
  });
  // The store blocks until its 1500 ms deadline, so it runs on another thread while this one tries
  // a second store.
  auto stalled = std::async(std::launch::async, [&] { return store({20, macro::macro_op_bytes(kWorkedExample), "Stalled", ""}, 1500ms); });
  // Wait until the only chunk has reached the fake. Before that the first store might not have
  // begun, and the second could be accepted in its place.
  ASSERT_TRUE(eventually([&] { return core([](testing::FakeMacroPool& p) { return p.chunk_lengths.size(); }) == 1; }));
  const auto second = store({21, macro::macro_op_bytes(kWorkedExample), "Second", ""});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.refusal().kind, RefusalKind::NotReady);
  EXPECT_NE(second.refusal().message.find("still storing another macro (in slot 21)"), std::string::npos) << second.refusal().message;

  const auto gave_up = stalled.get();
  ASSERT_FALSE(gave_up);
  EXPECT_EQ(gave_up.refusal().kind, RefusalKind::Unreachable);
  EXPECT_NE(gave_up.refusal().message.find("stopped answering"), std::string::npos) << gave_up.refusal().message;
  // The abort travels over the socket and may reach the fake after the store has returned, hence
  // the polling.
  EXPECT_TRUE(eventually([&] { return core([](testing::FakeMacroPool& p) { return p.aborts; }) == 1; })) << "the transfer is called off";
  EXPECT_FALSE(fake_slots().at(20).used);

  // The next one goes through.
  core([](testing::FakeMacroPool& p) {
    p.silent_after_budget = false;
    return 0;
  });
  // Using the same slot again shows that the abandoned upload no longer blocks the client or the
  // pool.
  EXPECT_TRUE(store({20, macro::macro_op_bytes(kWorkedExample), "Again", ""}));
}

TEST_F(MacroStore, RunsAMacroWithTheMacroAction) {
  connect();
  // run_macro reports a refusal through a true result, so false means the command was accepted.
  EXPECT_FALSE(atem_->run_macro(3));
  // The call does not wait for the fake to record the action, so poll before comparing.
  ASSERT_TRUE(eventually([&] { return !core([](testing::FakeMacroPool& p) { return p.actions; }).empty(); }));
  EXPECT_EQ(core([](testing::FakeMacroPool& p) { return p.actions; }), (std::vector<MacroAction>{{3, MacroActionKind::Run}}));
}

TEST(MacroUploadOffline, IsRefusedWhileTheSwitcherIsNotConnected) {
  testing::ReportLog reports;
  // Nothing listens on this port: the switcher never connects.
  AtemSwitcher atem("127.0.0.1", 9, reports.sink());
  // Without a connection there is no pool to report, which differs from a pool with no macros in
  // it.
  EXPECT_FALSE(atem.macro_pool());
  const auto refused = atem.store_macro({0, {}, "x", ""}, std::chrono::steady_clock::now() + 1s);
  ASSERT_FALSE(refused);
  // The refusal is NotReady, not Unreachable, the kind used above when a transfer had begun and
  // the switcher stopped answering.
  EXPECT_EQ(refused.refusal().kind, RefusalKind::NotReady);
  EXPECT_TRUE(atem.run_macro(0));
}

}  // namespace
}  // namespace orvanta::daemon::atem
