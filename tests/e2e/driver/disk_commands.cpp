// Commands that play removable disks. Wine keeps a drive's label from the
// moment the drive is defined (it reads the .windows-label file in the
// drive's root then) and never looks again, so a disk is "inserted" by
// defining the drive afresh as a removable drive whose root is the disk's
// folder on the host; the label is then read from that folder. This goes
// through Wine's mount manager (its IOCTL_MOUNTMGR_DEFINE_UNIX_DRIVE, the
// request its own drive settings use), which also points the drive's
// dosdevices link at the folder.
//   insert-disk A: /host/folder   the disk in A: is now that folder
//   eject-disk A:                 A: has no disk (the drive is removed)
#include "commands.h"
#include "window_text.h"
#include <winioctl.h>
#include <cctype>
#include <cstring>
#include <vector>

namespace {
// Wine's own request and record (include/ddk/mountmgr.h of Wine).
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

struct UnixDriveRecord {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};

bool DefineDrive(char letter, UINT type, const std::string& unixFolder) {
  std::vector<char> request(sizeof(UnixDriveRecord) + unixFolder.size() + 1, '\0');
  UnixDriveRecord record = {};
  record.size = static_cast<ULONG>(request.size());
  record.type = type;
  record.letter = static_cast<WCHAR>(std::tolower(static_cast<unsigned char>(letter)));
  if (!unixFolder.empty()) {
    record.mountPointOffset = sizeof record;
    std::memcpy(request.data() + sizeof record, unixFolder.c_str(), unixFolder.size());
  }
  std::memcpy(request.data(), &record, sizeof record);
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  bool done = DeviceIoControl(manager, kDefineUnixDrive, request.data(),
                              static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                              nullptr) != FALSE;
  CloseHandle(manager);
  return done;
}

// "A:" or "a:" -> 'A'; 0 when the text names no drive.
char DriveLetter(const std::string& text) {
  if (text.size() != 2 || text[1] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])))
    return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

std::string LastName(const std::string& path) {
  size_t separator = path.find_last_of('/');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}
}  // namespace

bool RunInsertDisk(Session& session, const std::string& argument) {
  size_t blank = argument.find(' ');
  char letter = DriveLetter(argument.substr(0, blank));
  std::string folder = blank == std::string::npos ? "" : argument.substr(blank + 1);
  if (!letter || folder.empty() || folder[0] != '/') {
    session.Fail("insert-disk needs a drive and a host folder");
    return false;
  }
  if (!DefineDrive(letter, DRIVE_REMOVABLE, folder)) {
    session.Fail("the mount manager did not take the disk " + folder);
    return false;
  }
  session.transcript.Write(JsonLine("insert-disk")
                               .text("drive", std::string(1, letter) + ":")
                               .text("disk", LastName(folder)));
  return true;
}

bool RunEjectDisk(Session& session, const std::string& argument) {
  char letter = DriveLetter(argument);
  if (!letter) {
    session.Fail("eject-disk needs a drive");
    return false;
  }
  if (!DefineDrive(letter, DRIVE_NO_ROOT_DIR, "")) {
    session.Fail("the mount manager did not remove drive " + argument);
    return false;
  }
  session.transcript.Write(JsonLine("eject-disk").text("drive", std::string(1, letter) + ":"));
  return true;
}
