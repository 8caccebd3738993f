// The volumes of a disk-spanned archive: which disk is in the drive (by
// its label), the prompts that ask for the right one, and the name of the
// volume file on it.
//
// A set's disks carry the label "PKBACK#", a space or a full stop, and the
// volume number in decimal; every volume file has the program's own name
// with the extension ".EXE" or ".ZIP". The set is read strictly forwards,
// so a switch only ever asks for the next disk (or volume 1 at the start).
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "common/volume_names.h"
#include "stream/stream_state.h"

constexpr uint32_t SET_LABEL_PREFIX_LENGTH = sizeof(DISK_LABEL_PREFIX) - 1;
constexpr uint32_t EXTENSION_LENGTH = sizeof(VOLUME_EXE_EXTENSION) - 1;
// The drive of a spanned set: its letter and a colon.
constexpr uint32_t DRIVE_TEXT_SIZE = 3;
constexpr uint32_t DECIMAL_BASE = 10;
// Disk number 0 stands for the last disk of the set in the prompt.
constexpr uint16_t LAST_DISK = 0;

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint16_t ReadVolumeNumber(const char* drive) {
  char label[VOLUME_LABEL_SIZE];   // the system ends the label it gives with a zero
  if (!PlatformVolumeLabel(drive, label, VOLUME_LABEL_SIZE)) return NO_VOLUME_NUMBER;
  label[VOLUME_LABEL_SIZE - 1] = 0;
  if (!StartsWith(label, DISK_LABEL_PREFIX, SET_LABEL_PREFIX_LENGTH)) return NO_VOLUME_NUMBER;
  const char* c = label;
  while (*c != 0 && *c != '.' && *c != ' ') ++c;
  if (*c == 0) return NO_VOLUME_NUMBER;
  while (*c != 0 && !IsDigit(*c)) ++c;
  // A character's distance from '0', taken unsigned, is below ten for the
  // digits alone.
  uint32_t number = 0;
  for (uint32_t digit; (digit = static_cast<uint8_t>(*c - '0')) < DECIMAL_BASE; ++c) {
    number = number * DECIMAL_BASE + digit;
  }
  return static_cast<uint16_t>(number);
}

// The program's own path with its extension (from the last full stop on)
// replaced; a path without any full stop has the extension appended.
static void VolumeFileName(char* name, uint32_t capacity, bool exeVolumes) {
  CopyText(name, ArchivePath, capacity);
  char* stop = nullptr;
  for (char* p = name; *p != 0; ++p) {
    if (*p == '.') stop = p;
  }
  if (stop != nullptr) *stop = 0;
  AppendText(name, exeVolumes ? VOLUME_EXE_EXTENSION : VOLUME_ZIP_EXTENSION, capacity);
}

// Asks until the disk in the drive carries the wanted number; Ignore on
// an unreadable label takes the disk as it is.
static void WaitForDisk(uint16_t number, const char* drive) {
  for (;;) {
    uint16_t found = ReadVolumeNumber(drive);
    if (found == NO_VOLUME_NUMBER) {
      const char* prompt = FormatMessageText(MSG_BAD_DISK_LABEL, static_cast<int>(number));
      int answer = ShowMessageBox(prompt, MB_ABORTRETRYIGNORE_BUTTONS | MB_QUESTION_ICON);
      if (answer == ANSWER_RETRY) continue;
      // Abort, or a box that could not be shown, gives up.
      if (answer != ANSWER_IGNORE) AbortRun();
      found = number;
    }
    CurrentVolume = found;
    if (found == number) return;
    const char* prompt = number != LAST_DISK
                             ? FormatMessageText(MSG_INSERT_DISK, static_cast<int>(number), drive)
                             : FormatMessageText(MSG_INSERT_LAST_DISK, drive);
    if (!ConfirmOkCancel(prompt, false)) AbortRun();
  }
}

void SwitchVolume(uint16_t number, bool exeVolumes) {
  CloseFileIfOpen(&ArchiveFile);
  char drive[DRIVE_TEXT_SIZE] = {ArchivePath[0], ':', 0};
  WaitForDisk(number, drive);
  char name[FOLDER_CAPACITY + EXTENSION_LENGTH];
  VolumeFileName(name, sizeof(name), exeVolumes);
  OpenArchiveFile(name);
}

void SwitchToNextVolume() { SwitchVolume(static_cast<uint16_t>(CurrentVolume + 1), ExeVolumes != 0); }
