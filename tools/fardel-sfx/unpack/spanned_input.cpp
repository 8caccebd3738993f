// Reading a spanned set's folder of disks through the program's own volume
// logic (see spanned_input.h). The disk prompts are recognised by their
// message numbers and box kinds, and the disk they ask for is the
// message's argument.
#include "tools/fardel-sfx/unpack/spanned_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/text.h"
#include "common/volume_names.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/unpack/console_boxes.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/shared/set_layout.h"

namespace {

// The drive a set is read from, as a letter and as the program names it.
constexpr char SET_DRIVE_LETTER = 'A';
const char SET_DRIVE[] = "A:";
// The file that carries a disk's label (platform/posix/posix_hooks.h).
const char LABEL_FILE[] = "/.windows-label";

const SpannedSet* MountedSet = nullptr;   // the set the run reads; null when none
uint32_t DiskInDrive = 0;                 // the disk put into the drive last
bool DriveEmpty = false;                  // the set has no folder for that disk
std::string DriveFolder;                  // the folder of that disk
bool NoteDisks = false;                   // name each disk put into the drive

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder that holds path: everything before its last name, without
// the separators in between; "/" for a name in the root, empty for a bare
// name.
std::string ParentFolder(const std::string& path) {
  size_t separator = path.find_last_of('/');
  if (separator == std::string::npos) return "";
  size_t kept = path.find_last_not_of('/', separator);
  return kept == std::string::npos ? "/" : path.substr(0, kept + 1);
}

std::string LastName(const std::string& path) {
  size_t separator = path.find_last_of('/');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool EndsWith(const std::string& text, const char* end) {
  size_t length = strlen(end);
  return text.size() > length && text.compare(text.size() - length, length, end) == 0;
}

// The disk the box asks for when it is message number, whose first
// argument is the disk's number; 0 when it is not.
uint32_t PromptedDisk(const ProgramBox& box, int number) {
  const ShownMessage& message = box.message;
  if (message.number != number || message.format.argumentCount == 0) return 0;
  uint32_t disk = message.format.arguments[0].value;
  return disk != 0 && disk <= VOLUME_SET_MAX_DISKS ? disk : 0;
}

// The program's message, then what is wrong with the disk in the drive.
void ReportUnusableDisk(const ProgramBox& box, uint32_t wanted) {
  std::fflush(stdout);
  std::string folder = PrintableText(SetDiskFolder(*MountedSet, DiskInDrive));
  std::fprintf(stderr, "%s\n", ProgramStopLine(box, folder).c_str());
  std::string problem = DriveEmpty ? "" : LabelProblemInDrive();
  if (DriveEmpty) {
    std::fprintf(stderr, "fardel-sfx: %s: no such disk in the set\n", folder.c_str());
  } else if (!problem.empty()) {
    std::fprintf(stderr, "fardel-sfx: %s\n", PrintableText(problem).c_str());
  } else {
    std::fprintf(stderr, "fardel-sfx: %s: labelled %s, where disk %u needs \"%s\"\n", folder.c_str(),
                 QuotedText(LabelInDrive()).c_str(), wanted, DiskLabel(wanted).c_str());
  }
}

}  // namespace

bool FindSpannedSet(const std::string& path, SpannedSet* set) {
  if (!IsFolder(path)) return false;
  set->folder = path;
  while (set->folder.size() > 1 && set->folder.back() == '/') set->folder.pop_back();
  std::string disk1 = SetDiskFolder(*set, 1);
  if (!IsFolder(disk1)) RefuseFile(EXIT_BAD_STUB, set->folder, "a folder, but not a spanned set (no disk1 in it)");
  std::vector<std::string> programs;
  DIR* folder = ::opendir(disk1.c_str());
  if (folder == nullptr) RefuseSystemError(EXIT_UNREADABLE, disk1);
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    struct stat info;
    if (EndsWith(name, VOLUME_EXE_EXTENSION)) {
      // A link counts as what it leads to; one that leads nowhere is a
      // fault of the disk.
      if (::stat((disk1 + "/" + name).c_str(), &info) != 0) RefuseSystemError(EXIT_UNREADABLE, disk1);
      if (S_ISREG(info.st_mode)) programs.push_back(name);
    }
    errno = 0;
  }
  if (errno != 0) RefuseSystemError(EXIT_UNREADABLE, disk1);
  ::closedir(folder);
  if (programs.size() != 1) {
    RefuseFile(EXIT_BAD_STUB, disk1,
               programs.empty() ? "no self-extractor in it (no NAME.EXE)" : "more than one NAME.EXE in it");
  }
  set->programName = programs.front();
  return true;
}

std::string SetFolderOfVolume(const std::string& file) {
  std::string disk = ParentFolder(file);
  std::string name = LastName(disk);
  size_t prefix = strlen(DISK_FOLDER_PREFIX);
  bool numbered = name.size() > prefix && name.compare(0, prefix, DISK_FOLDER_PREFIX) == 0 &&
                  name.find_first_not_of("0123456789", prefix) == std::string::npos;
  if (!numbered) return "";
  std::string folder = ParentFolder(disk);
  return folder.empty() ? "." : folder;
}

std::string SetProgramFile(const SpannedSet& set) { return SetDiskFolder(set, 1) + "/" + set.programName; }

std::string SetVolumeFile(const SpannedSet& set, uint32_t number, bool exeVolumes) {
  std::string stem = set.programName.substr(0, set.programName.size() - strlen(VOLUME_EXE_EXTENSION));
  return SetDiskFolder(set, number) + "/" + stem + (exeVolumes ? VOLUME_EXE_EXTENSION : VOLUME_ZIP_EXTENSION);
}

std::string SetDiskFolder(const SpannedSet& set, uint32_t number) {
  return DiskFolder(VolumeSetSettings{set.folder, "", 0, false}, number);
}

std::string LabelInDrive() {
  char label[VOLUME_LABEL_SIZE] = {};
  if (!PlatformVolumeLabel(SET_DRIVE, label, sizeof(label))) return "";
  return label;
}

std::string LabelProblemInDrive() {
  char label[VOLUME_LABEL_SIZE] = {};
  if (DriveEmpty || PlatformVolumeLabel(SET_DRIVE, label, sizeof(label))) return "";
  std::string path = DriveFolder + LABEL_FILE;
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return path + ": " + strerror(errno);
  if (!S_ISREG(info.st_mode)) return path + ": not a regular file";
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return path + ": " + strerror(errno);
  ::close(descriptor);
  return path + ": cannot be read";
}

void PutDiskInDrive(const SpannedSet& set, uint32_t number) {
  std::string folder = SetDiskFolder(set, number);
  DriveEmpty = !IsFolder(folder);
  DriveFolder = folder;
  PosixMapDrive(SET_DRIVE_LETTER, DriveEmpty ? nullptr : folder.c_str());
  DiskInDrive = number;
}

namespace {

// A disk of the run's set into the drive, named when asked to.
void InsertDisk(uint32_t number) {
  PutDiskInDrive(*MountedSet, number);
  if (NoteDisks && !DriveEmpty) {
    std::printf("disk %u: %s\n", number, PrintableText(SetDiskFolder(*MountedSet, number)).c_str());
  }
}

}  // namespace

std::string MountSpannedSet(const SpannedSet& set, bool noteDisks) {
  MountedSet = &set;
  NoteDisks = noteDisks;
  InsertDisk(1);
  return std::string(SET_DRIVE) + "\\" + set.programName;
}

bool AnswerDiskPrompt(const ProgramBox& box, int* answer) {
  if (MountedSet == nullptr) return false;
  uint32_t buttons = BoxButtons(box.type);
  uint32_t disk = 0;
  if (buttons == MB_OKCANCEL_BUTTONS && (disk = PromptedDisk(box, MSG_INSERT_DISK)) != 0) {
    if (disk != DiskInDrive) {
      InsertDisk(disk);
      *answer = ANSWER_OK;
    } else {
      ReportUnusableDisk(box, disk);
      *answer = ANSWER_CANCEL;
    }
    return true;
  }
  if (buttons == MB_ABORTRETRYIGNORE_BUTTONS && (disk = PromptedDisk(box, MSG_BAD_DISK_LABEL)) != 0) {
    ReportUnusableDisk(box, disk);
    *answer = ANSWER_ABORT;
    return true;
  }
  return false;
}
