// Naming the ends of damaged runs (see malformed_outcomes.h).
#include "support/malformed_outcomes.h"

#include <vector>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "platform/platform.h"
#include "startup/message_table.h"

namespace {

struct StopMessage {
  int number;
  const char* name;
  bool namesOutput;   // its %s is an output file or folder
};

// Every numbered stop message an unpacking run or start-up can show on a
// file that is not spanned (read errors are matched apart, by code).
const StopMessage StopMessages[] = {
    {MSG_NO_PASSWORD, "5 no password", false},
    {MSG_WRONG_PASSWORD, "6 wrong password", false},
    {MSG_CANT_CREATE_FILE, "27 cannot create file", true},
    {MSG_UNSUPPORTED_METHOD, "28 unsupported method", false},
    {MSG_BAD_CRC, "29 bad CRC", true},
    {MSG_INVALID_HEADER, "30 invalid header", false},
    {MSG_CANT_CREATE_FOLDER, "31 cannot create folder", true},
    {MSG_WRITE_ERROR, "34 write error", true},
    {MSG_SEEK_ERROR, "36 seek error", false},
    {MSG_ARCHIVE_DAMAGED, "38 archive damaged", false},
    {MSG_NAME_NOT_ALLOWED, "39 name not allowed", false},
    {MSG_UNUSABLE_NAME, "40 unusable name", false},
    {MSG_ZIP64_UNSUPPORTED, "41 ZIP64 not supported", false},
    {MSG_INVALID_DRIVE, "44 invalid drive", false},
    {MSG_NAME_TOO_LONG, "49 name too long", false},
};

// The read error codes of a file that is not spanned.
const int ReadErrorCodes[] = {READ_ERROR_NAME,           READ_ERROR_DATA,       READ_ERROR_LOCAL_HEADER,
                                READ_ERROR_CENTRAL_HEADER, READ_ERROR_END_RECORD, READ_ERROR_SIGNATURE,
                                READ_ERROR_ENCRYPTION_HEADER};

// The literal pieces of a format around its conversions.
std::vector<std::string> LiteralPieces(const char* format) {
  std::vector<std::string> pieces(1);
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      pieces.back() += *p;
      continue;
    }
    while (p[1] != 0 && (p[1] == '0' || (p[1] >= '1' && p[1] <= '9') || p[1] == 'l')) ++p;
    if (p[1] != 0) ++p;
    pieces.emplace_back();
  }
  return pieces;
}

// A text that fills the message buffer may have been cut there: it then
// needs only to begin like the format, its first argument running to its
// end.
bool MatchesCutFormat(const std::string& text, const std::vector<std::string>& pieces, std::string* firstArgument) {
  const std::string& first = pieces.front();
  if (text.size() != MESSAGE_BUFFER_SIZE - 1 || pieces.size() < 2) return false;
  if (text.size() <= first.size()) return first.compare(0, text.size(), text) == 0;
  if (text.compare(0, first.size(), first) != 0) return false;
  *firstArgument = text.substr(first.size());
  return true;
}

// The text matches the format with any text for each conversion; the
// first argument's text is given.
bool MatchesFormat(const std::string& text, const char* format, std::string* firstArgument) {
  std::vector<std::string> pieces = LiteralPieces(format);
  if (MatchesCutFormat(text, pieces, firstArgument)) return true;
  if (text.compare(0, pieces.front().size(), pieces.front()) != 0) return false;
  size_t at = pieces.front().size();
  for (size_t i = 1; i < pieces.size(); ++i) {
    bool last = i + 1 == pieces.size();
    size_t found = last ? (text.size() >= pieces[i].size() ? text.size() - pieces[i].size() : std::string::npos)
                        : text.find(pieces[i], at);
    if (found == std::string::npos || found < at || text.compare(found, pieces[i].size(), pieces[i]) != 0) {
      return false;
    }
    if (i == 1) *firstArgument = text.substr(at, found - at);
    at = found + pieces[i].size();
  }
  return pieces.size() > 1 || at == text.size();
}

std::string ReadErrorName(const std::string& text, const std::string& archivePath) {
  for (int code : ReadErrorCodes) {
    char expected[MESSAGE_BUFFER_SIZE];
    uint32_t length = FormatText(expected, sizeof(expected), GetMessageText(MSG_READ_ERROR), archivePath.c_str());
    FormatText(expected + length, sizeof(expected) - length, " <%d>", code);
    if (text == expected) return "35 read error <" + std::to_string(code) + ">";
  }
  return "";
}

// Paths in messages are written with "\\"; the target is a host path.
std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

std::string ProgramMessageName(const std::string& text, const std::string& archivePath,
                               const std::string& target) {
  if (text == HeaderCorruptText) return "header corrupt";
  if (text == NotEnoughMemoryText) return "not enough memory";
  std::string readError = ReadErrorName(text, archivePath);
  if (!readError.empty()) return readError;
  for (const StopMessage& message : StopMessages) {
    std::string argument;
    if (!MatchesFormat(text, GetMessageText(message.number), &argument)) continue;
    if (message.namesOutput && WithSlashes(argument).compare(0, target.size(), target) != 0) return "";
    return message.name;
  }
  return "";
}

std::string OutcomeName(const BuiltFileRun& run, const std::string& archivePath, const std::string& target) {
  switch (run.stage) {
    case RunStage::NoHeader: return run.texts.empty() ? "no header record" : "";
    case RunStage::SpannedRefused: return run.texts.empty() ? "spanned set refused" : "";
    case RunStage::IncompleteStub: return run.texts.empty() ? "incomplete stub" : "";
    case RunStage::EnvelopeOpened: return run.texts.empty() ? "envelope opened" : "";
    case RunStage::RunEnded:
      if (run.code == RUN_COMPLETED) return run.texts.empty() ? "unpacked" : "";
      if (run.code != UNWIND_FAILED) return "";
      break;
    case RunStage::EnvelopeFailed: break;
  }
  if (run.texts.size() != 1 || run.types[0] != MB_STOP_ICON) return "";
  std::string name = ProgramMessageName(run.texts[0], archivePath, target);
  return name.empty() ? "" : "stopped: " + name;
}
