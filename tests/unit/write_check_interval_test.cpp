// The cancellation check after a write runs only once the tick count has
// moved on by the interval since it last ran there: each write's check is
// asked for at a scripted reading of the clock and the queue's peeks are
// counted, within the interval, at its end, past it, and across the
// count's wrap; and a click on the dialog during a stored member's copy
// still brings up the abort question at the first check after it.
#include <gtest/gtest.h>

#include <vector>

#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "stream/cancel_check.h"
#include "stream/stream_state.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

uint32_t Peeks;
uint32_t Ticks;

int CountPeek(PendingMessage*) {
  ++Peeks;
  return 0;
}

uint32_t ScriptedTicks() { return Ticks; }

struct IntervalCase {
  const char* name;
  uint32_t lastCheck;               // the tick of the check before the first write
  std::vector<uint32_t> ticks;      // the clock at each write
  std::vector<uint32_t> peeks;      // peeks counted after each write
  uint32_t lastCheckAfter;
};

const IntervalCase IntervalCases[] = {
    {"within_the_interval", 1000, {1000, 1001, 1049}, {0, 0, 0}, 1000},
    {"at_its_end_and_anew", 1000, {1050, 1050, 1099, 1100}, {1, 1, 1, 2}, 1100},
    {"long_after", 1000, {90000, 90010, 90050}, {1, 1, 2}, 90050},
    {"across_the_wrap", 0xFFFFFFF0u, {0x20, 0x21, 0x22, 0x30}, {0, 0, 1, 1}, 0x22},
};

TEST(WriteCheckInterval, TheQueueIsAskedOncePerInterval) {
  for (const IntervalCase& c : IntervalCases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    PosixSetMessageSource(CountPeek);
    PosixSetTickSource(ScriptedTicks);
    Peeks = 0;
    LastWriteCheckTick = c.lastCheck;
    std::vector<uint32_t> peeks;
    for (uint32_t tick : c.ticks) {
      Ticks = tick;
      CheckWrite(true);
      peeks.push_back(Peeks);
    }
    EXPECT_EQ(peeks, c.peeks);
    EXPECT_EQ(LastWriteCheckTick, c.lastCheckAfter);
    EXPECT_TRUE(RecordedBoxes.empty());
  }
  ResetProgramState();
}

// ---- A click during a run ---------------------------------------------------

constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t ABORT_QUESTION_TYPE = 0x124;   // Yes/No, question icon, No default
constexpr uint32_t MS_PER_READING = 10;
constexpr uint32_t CLICK_AT_MS = 230;
int DialogWindow;   // stands for the main dialog

uint32_t AdvancingTicks() { return Ticks += MS_PER_READING; }

// The click waits in the queue from its moment on, until a peek takes it.
bool ClickTaken;
int QueueWithClick(PendingMessage* pending) {
  if (ClickTaken || Ticks < CLICK_AT_MS) return 0;
  ClickTaken = true;
  *pending = {&DialogWindow, WM_LBUTTONDOWN, 0, 0, 0, 0, 0};
  return 1;
}

// The clock reads 10 ms more at each write, so the checks come after
// writes 5, 10, ... (50 ms, 100 ms, ...); the click at 230 ms waits for
// the one after write 25, and Yes there ends the run with 25 blocks written.
TEST(WriteCheckInterval, AClickDuringTheCopyBringsUpTheQuestion) {
  const uint32_t writes = 64;
  const uint32_t askedAfterWrite = 25;
  ZipMember m;
  m.name = "big.bin";
  for (uint32_t i = 0; i < writes * IO_BLOCK_SIZE; ++i) m.content.push_back(static_cast<uint8_t>(i * 7 + i / 251));
  PrepareUnzip();
  MainWindow = &DialogWindow;
  Ticks = 0;
  LastWriteCheckTick = 0;
  ClickTaken = false;
  PosixSetTickSource(AdvancingTicks);
  PosixSetMessageSource(QueueWithClick);
  UnzipRun run = RunUnzip(BuildZip({m}), {ANSWER_YES});
  EXPECT_EQ(run.code, UNWIND_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "Abort unzip operation?");
  EXPECT_EQ(run.boxes[0].text, GetMessageText(MSG_ABORT_QUESTION));
  EXPECT_EQ(run.boxes[0].type, ABORT_QUESTION_TYPE);
  std::vector<uint8_t> written = ReadFile(OnDriveC("OUT/big.bin"));
  std::vector<uint8_t> expected(m.content.begin(), m.content.begin() + askedAfterWrite * IO_BLOCK_SIZE);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(written, expected);
  ResetProgramState();
}

}  // namespace
