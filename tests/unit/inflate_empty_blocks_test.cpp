// Streams of many blocks that make no output: empty stored blocks, empty
// fixed blocks, the two alternating, and fixed blocks of one literal each.
// They decode to the exact bytes of their last block; the fixed code's
// tables are built once, at the first fixed block, and kept for later
// streams; and the cancellation check, which normally runs only after a
// write, also runs while such a stream is read, so that the user can stop
// it (the abort question, answered Yes or No).
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"
#include "stream/cancel_check.h"
#include "stream/stream_state.h"
#include "support/host_fixture.h"
#include "support/inflate_support.h"

namespace {

constexpr uint32_t FIXED_END_OF_BLOCK = 256;
constexpr uint32_t FIXED_LENGTH_6 = 260;     // length 6, no extra bits
constexpr uint32_t FIXED_DISTANCE_3 = 2;     // distance 3, no extra bits

enum BlockKind { STORED_EMPTY, FIXED_EMPTY, FIXED_ONE_LITERAL };

void PutEmptyStored(BitWriter& out) {
  out.Put(0, 1);
  out.Put(0, 2);
  out.AlignToByte();
  out.Put(0x0000, 16);
  out.Put(0xFFFF, 16);
}

void PutFixedHeader(BitWriter& out, bool final) {
  out.Put(final ? 1 : 0, 1);
  out.Put(1, 2);
}

// The last block: "xyz", a match of 6 at distance 3, "\n", in the fixed
// code, so that both fixed tables are used.
const char LastBlockOutput[] = "xyzxyzxyz\n";

void PutLastBlock(BitWriter& out) {
  HuffmanCode lit = FixedLitLenCode();
  PutFixedHeader(out, true);
  for (char c : std::string("xyz")) lit.Put(out, static_cast<uint8_t>(c));
  lit.Put(out, FIXED_LENGTH_6);
  FixedDistCode().Put(out, FIXED_DISTANCE_3);
  lit.Put(out, '\n');
  lit.Put(out, FIXED_END_OF_BLOCK);
}

uint8_t OneLiteral(uint32_t i) { return static_cast<uint8_t>('a' + i % 26); }

// count blocks, taking the kinds in turn, then the last block.
std::vector<uint8_t> ManyBlocks(const std::vector<BlockKind>& kinds, uint32_t count) {
  HuffmanCode lit = FixedLitLenCode();
  BitWriter out;
  for (uint32_t i = 0; i < count; ++i) {
    switch (kinds[i % kinds.size()]) {
      case STORED_EMPTY:
        PutEmptyStored(out);
        break;
      case FIXED_EMPTY:
        PutFixedHeader(out, false);
        lit.Put(out, FIXED_END_OF_BLOCK);
        break;
      case FIXED_ONE_LITERAL:
        PutFixedHeader(out, false);
        lit.Put(out, OneLiteral(i));
        lit.Put(out, FIXED_END_OF_BLOCK);
        break;
    }
  }
  PutLastBlock(out);
  return out.bytes;
}

std::vector<uint8_t> ExpectedOutput(const std::vector<BlockKind>& kinds, uint32_t count) {
  std::vector<uint8_t> expected;
  for (uint32_t i = 0; i < count; ++i)
    if (kinds[i % kinds.size()] == FIXED_ONE_LITERAL) expected.push_back(OneLiteral(i));
  expected.insert(expected.end(), LastBlockOutput, LastBlockOutput + sizeof(LastBlockOutput) - 1);
  return expected;
}

struct EmptyBlocksCase {
  const char* name;
  std::vector<BlockKind> kinds;
  uint32_t count;
};

const EmptyBlocksCase EmptyBlocksCases[] = {
    {"stored", {STORED_EMPTY}, 200000},
    {"fixed", {FIXED_EMPTY}, 400000},
    {"alternating", {STORED_EMPTY, FIXED_EMPTY}, 200000},
    // More literals than a window: the output is flushed on the way.
    {"one_literal_each", {FIXED_ONE_LITERAL}, 70000},
};

class EmptyBlocks : public ::testing::TestWithParam<EmptyBlocksCase> {};

// LocalAlloc blocks of one run through the file path.
InflateRun CountedRun(const std::vector<uint8_t>& stream, uint64_t* allocations) {
  uint64_t before = PosixLocalAllocations();
  InflateRun run = InflateThroughFiles(stream);
  *allocations = PosixLocalAllocations() - before;
  return run;
}

TEST_P(EmptyBlocks, DecodeToTheLastBlocksBytesBuildingTheFixedTablesOnce) {
  const EmptyBlocksCase& c = GetParam();
  PrepareInflaterState(true);
  uint64_t oneBuild;
  ReleaseFixedTables();
  BitWriter single;
  PutLastBlock(single);
  ASSERT_EQ(CountedRun(single.bytes, &oneBuild).result, INFLATE_OK);
  ASSERT_GT(oneBuild, 0u);

  std::vector<uint8_t> stream = ManyBlocks(c.kinds, c.count);
  std::vector<uint8_t> expected = ExpectedOutput(c.kinds, c.count);
  ReleaseFixedTables();
  uint64_t allocations;
  InflateRun first = CountedRun(stream, &allocations);
  EXPECT_EQ(first.result, INFLATE_OK);
  EXPECT_EQ(first.output, expected);
  EXPECT_EQ(allocations, oneBuild) << "the fixed tables are built once per run";

  // A later stream reuses them.
  InflateRun second = CountedRun(stream, &allocations);
  EXPECT_EQ(second.result, INFLATE_OK);
  EXPECT_EQ(second.output, expected);
  EXPECT_EQ(allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyBlocks, ::testing::ValuesIn(EmptyBlocksCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The teardown releases the fixed tables with the rest of the I/O state;
// the next fixed block builds them again.
TEST(EmptyBlocksTeardown, ReleaseIoStateReleasesTheFixedTables) {
  PrepareInflaterState(true);
  BitWriter single;
  PutLastBlock(single);
  uint64_t oneBuild, again;
  ReleaseFixedTables();
  ASSERT_EQ(CountedRun(single.bytes, &oneBuild).result, INFLATE_OK);
  ReleaseIoState();
  PrepareInflaterState(true);
  InflateRun run = CountedRun(single.bytes, &again);
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_EQ(run.output, std::vector<uint8_t>(LastBlockOutput, LastBlockOutput + sizeof(LastBlockOutput) - 1));
  EXPECT_EQ(again, oneBuild);
}

// ---- The cancellation check during streams without output -----------------

constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr int ANSWER_YES_BUTTON = 6, ANSWER_NO_BUTTON = 7;
constexpr uint32_t ABORT_QUESTION_TYPE = 0x124;   // Yes/No, question icon, No default
int DialogWindow;                                 // stands for the main dialog

uint32_t Peeks;
uint32_t ClickAtPeek;   // 0: never

int ScriptedQueue(PendingMessage* pending) {
  ++Peeks;
  if (Peeks != ClickAtPeek) return 0;
  *pending = {&DialogWindow, WM_LBUTTONDOWN, 0, 0, 0, 0, 0};
  return 1;
}

void InstallQueue(uint32_t clickAt) {
  PrepareInflaterState(true);
  MainWindow = &DialogWindow;
  Peeks = 0;
  ClickAtPeek = clickAt;
  PosixSetMessageSource(ScriptedQueue);
}

uint32_t InputBlocks(const std::vector<uint8_t>& stream) {
  return static_cast<uint32_t>((stream.size() + IO_BLOCK_SIZE - 1) / IO_BLOCK_SIZE);
}

// Reads that come after this many reads without a write run the check.
constexpr uint32_t READS_WITHOUT_CHECK = 32;

struct PeekCase {
  const char* name;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> output;
  uint32_t peeks;   // one per write, plus one per read past the quiet reads
};

std::vector<PeekCase> PeekCases() {
  std::vector<uint8_t> text;
  for (int i = 0; text.size() < 300000; ++i) {
    std::string line = "line " + std::to_string(i * 7919 % 10007) + " of a text\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  std::vector<uint8_t> noise(100000);
  uint32_t seed = 1;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<uint8_t> fixed = ManyBlocks({FIXED_EMPTY}, 400000);
  std::vector<uint8_t> stored = ManyBlocks({STORED_EMPTY}, 100000);
  std::vector<uint8_t> tail(LastBlockOutput, LastBlockOutput + sizeof(LastBlockOutput) - 1);
  uint32_t textWrites = static_cast<uint32_t>(text.size() / IO_BLOCK_SIZE);
  uint32_t noiseWrites = static_cast<uint32_t>(noise.size() / IO_BLOCK_SIZE);
  return {
      // Data that deflates as usual: the check runs after each write only.
      {"text", ZlibDeflateRaw(text, 9, Z_DEFAULT_STRATEGY), text, textWrites},
      {"noise_stored", ZlibDeflateRaw(noise, 0, Z_DEFAULT_STRATEGY), noise, noiseWrites},
      {"noise_huffman", ZlibDeflateRaw(noise, 9, Z_HUFFMAN_ONLY), noise, noiseWrites},
      // No output until the end: a check per read beyond the quiet ones.
      {"empty_fixed", fixed, tail, InputBlocks(fixed) - READS_WITHOUT_CHECK},
      {"empty_stored", stored, tail, InputBlocks(stored) - READS_WITHOUT_CHECK},
  };
}

TEST(CancelCheckCadence, OnePerWriteAndOnePerReadWithoutOutput) {
  for (const PeekCase& c : PeekCases()) {
    SCOPED_TRACE(c.name);
    InstallQueue(0);
    InflateRun run = InflateThroughFiles(c.stream);
    EXPECT_EQ(run.result, INFLATE_OK);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(Peeks, c.peeks);
    EXPECT_TRUE(RecordedBoxes.empty());
  }
  ResetProgramState();
}

struct AbortCase {
  const char* name;
  std::vector<BlockKind> kinds;
  int answer;
};

const AbortCase AbortCases[] = {
    {"fixed_yes", {FIXED_EMPTY}, ANSWER_YES_BUTTON},
    {"fixed_no", {FIXED_EMPTY}, ANSWER_NO_BUTTON},
    {"stored_yes", {STORED_EMPTY}, ANSWER_YES_BUTTON},
    {"stored_no", {STORED_EMPTY}, ANSWER_NO_BUTTON},
};

class CancelDuringEmptyBlocks : public ::testing::TestWithParam<AbortCase> {};

// A click on the dialog while the stream is read brings up the abort
// question: Yes ends the run with code 2 before any output, No goes on to
// the stream's end.
TEST_P(CancelDuringEmptyBlocks, AClickBringsUpTheAbortQuestion) {
  const AbortCase& c = GetParam();
  std::vector<uint8_t> stream = ManyBlocks(c.kinds, 200000);
  InstallQueue(1);
  QueueAnswers({c.answer});
  InflateRun run = InflateThroughFiles(stream);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, GetMessageText(MSG_ABORT_QUESTION));
  EXPECT_EQ(RecordedBoxes[0].text, "Abort unzip operation?");
  EXPECT_EQ(RecordedBoxes[0].caption, DefaultTitle);
  EXPECT_EQ(RecordedBoxes[0].type, ABORT_QUESTION_TYPE);
  if (c.answer == ANSWER_YES_BUTTON) {
    EXPECT_EQ(run.unwound, UNWIND_FAILED);
    EXPECT_TRUE(run.output.empty());
    // Asked at the first read past the quiet ones, with the rest unread.
    EXPECT_EQ(run.remainingCompressed, stream.size() - (READS_WITHOUT_CHECK + 1) * IO_BLOCK_SIZE);
  } else {
    EXPECT_EQ(run.unwound, 0);
    EXPECT_EQ(run.result, INFLATE_OK);
    EXPECT_EQ(run.output, ExpectedOutput(c.kinds, 200000));
  }
  ResetProgramState();
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelDuringEmptyBlocks, ::testing::ValuesIn(AbortCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
