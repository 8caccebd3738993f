// Fixed numbers of the entries of the message table (startup/messages.txt).
// Every user-visible numbered text is referred to by one of these names;
// entries nothing shows still exist so that the numbers line up.
#pragma once

enum MessageNumber : int {
  MSG_INCOMPLETE_STUB = 0,
  MSG_INSERT_DISK = 1,
  MSG_INSERT_LAST_DISK = 2,
  MSG_NO_DISK = 3,                 // not used
  MSG_BAD_DISK_LABEL = 4,
  MSG_NO_PASSWORD = 5,
  MSG_WRONG_PASSWORD = 6,
  MSG_SWITCH_NOAUTO = 7,
  MSG_SETUP_TITLE = 8,
  MSG_SWITCH_AUTO = 9,
  MSG_ABORT_QUESTION = 10,
  MSG_FILE_IN_USE = 11,            // not used
  MSG_UNZIP_ABORTED = 12,
  MSG_COMMAND_ERROR = 13,          // not used
  MSG_FOLDER_CHANGE_ERROR = 14,    // not used
  MSG_OVERWRITE_QUESTION = 15,
  MSG_NO_FOLDER = 16,
  MSG_TEMP_SUFFIX = 17,            // not used
  MSG_LONG_NAMES_WARNING = 18,     // not used
  MSG_TEMP_ASSIGNMENT = 19,        // not used
  MSG_FILES_UNZIPPED = 20,
  MSG_INTRODUCTION = 21,
  MSG_ARCHIVER_NAME = 22,          // not used
  MSG_EXTENSIONS = 23,             // not used
  MSG_OPEN_WHEN_DONE = 24,         // not used
  MSG_FREE_25 = 25,                // not used
  MSG_ARCHIVER_MISSING = 26,
  MSG_CANT_CREATE_FILE = 27,
  MSG_UNSUPPORTED_METHOD = 28,
  MSG_BAD_CRC = 29,
  MSG_INVALID_HEADER = 30,
  MSG_CANT_CREATE_FOLDER = 31,
  MSG_BAD_COMMAND_FOLDER = 32,     // not used
  MSG_UNZIPPING = 33,
  MSG_WRITE_ERROR = 34,
  MSG_READ_ERROR = 35,
  MSG_SEEK_ERROR = 36,
  MSG_HELP = 37,
  MSG_ARCHIVE_DAMAGED = 38,
  MSG_NAME_NOT_ALLOWED = 39,
  MSG_UNUSABLE_NAME = 40,
  MSG_ZIP64_UNSUPPORTED = 41,
  MSG_ABOUT = 42,
  MSG_SAME_FILE = 43,
  MSG_INVALID_DRIVE = 44,
  MSG_NO_ASSOCIATION = 45,         // not used
  MSG_TMP_ASSIGNMENT = 46,         // not used
  MSG_BROWSE_TITLE = 47,
  MSG_TEMP_FOLDER = 48,
  MSG_NAME_TOO_LONG = 49,
  MSG_THIS_FILE = 50,
  MSG_MAIN_DIALOG_TEMPLATE = 51,   // not a text: the main dialog template
};

constexpr int MESSAGE_ENTRY_COUNT = 52;
