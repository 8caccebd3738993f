// Shared support of the host unit tests: a scripted queue that answers the
// program's message boxes and records them, temporary folders, and small
// file helpers. The core keeps single-instance state, so each test resets
// what it uses through ResetProgramState().
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct RecordedBox {
  std::string text;
  std::string caption;
  uint32_t type;
};

// Boxes shown since the last reset, in order.
extern std::vector<RecordedBox> RecordedBoxes;
// Answers for the next boxes, taken in order; 0 ("could not show") when
// the queue is empty.
void QueueAnswers(std::vector<int> answers);
// Installs the scripted handler and clears recorded boxes and answers; the
// message queue is empty again, and the tick count moves on by the write
// check's interval at each reading, so the check runs after every write.
void ResetMessageBoxes();

// Resets the program's shared state: text blocks freed and reallocated as
// start-up makes them, the window and block buffers allocated, files
// closed, flags cleared, drives unmapped and short names forgotten, the
// message table loaded.
void ResetProgramState();

// A fresh empty folder under the test temp area, removed at exit.
std::string MakeTempFolder();
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The piece count times over.
std::string Repeat(const std::string& piece, size_t count);

// The Windows code pages the host stands in for (PosixSetCodePage), set
// for the life of the object; the default (1252 with OEM 437) again after.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(uint32_t ansiCodePage);
  ~ScopedCodePage();
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};
