// Shared state of the archive walk and extraction: the record being
// processed, the run's counters and the output paths. The byte input and
// output it reads and writes through, the member in flight and the
// decryption keys are the stream layer's (stream/stream_state.h).
//
// Single instances; each line names its owner. The unpacking run is one
// forward pass over the archive, so at most one member is in flight.
#pragma once

#include <stdint.h>

#include "archive/record_rules.h"
#include "common/process_state.h"
#include "platform/platform.h"
#include "stream/stream_state.h"

// ---- The record being processed (walker.cpp) -------------------------------

extern char OutputPath[OUTPUT_PATH_SIZE];       // stored name, then the output path

// Run state shared with the main dialog, which resets the counters.
extern uint32_t UnzipRunning;         // 1 while a run is in progress
extern uint32_t FileCount;            // members extracted in the current run

int UnzipArchive();
// The host tool's test mode only (the program never calls it): after a run
// that ended inside a member (a failed CRC-32, a method or password the
// member cannot be unpacked with), goes on exactly at the end of that
// member's compressed size and walks on, as a new run with its own result.
int ResumeUnzipArchive();

// Gives up with the program's message for a fault of the record grammar
// (record_rules.h); returns for RECORD_SOUND.
void RefuseRecord(RecordFault fault);
void WalkRecords();
void ProcessLocalHeader();
// Passes over what is left of the current member's data and its data
// descriptor: the file is then at the next record.
void FinishMember();
void SkipCentralEntry();
void ReadEndRecord();

// ---- Extraction (extract.cpp) ----------------------------------------------

void ExtractEntry();
// What became of a member the walk is done with (MemberDoneObserver).
enum MemberOutcome { MEMBER_FOLDER_MADE, MEMBER_UNPACKED, MEMBER_KEPT };
#if !defined(_WIN32)
// The host's account of the current member's deflate data: true from the
// moment the inflater turned the stream down (bad data, block type 3, a
// code that cannot be). The run itself then stops at the CRC-32 as the
// stub does; the host tool reads this to name the damage. The stub has no
// such state.
extern bool MemberDeflateInvalid;
// The host's observer of the walk's members, null unless a front end sets
// one: told of each member the walk is done with, once a folder entry's
// folders are made, a file is unpacked and its CRC-32 matched, or a file
// is passed over at the overwrite question. OutputPath still names the
// member then (a folder entry by its stored name, a file by its output
// path). A member that stops the run is not told of. The stub has none.
extern void (*MemberDoneObserver)(MemberOutcome outcome);
#endif
void CreateOutputFile();
void SetOutputFileTime();
// For a file in the way of the member's output path: true when it may be
// replaced (overwrite on, or Yes).
bool ConfirmOverwrite();
// The same-file key of OutputPath (same_file.h), which CheckExistingFile
// sets for each member and the extraction remembers once the file exists.
extern char OutputKey[];
// Ends the run for a member that would replace a file of this run or a
// file reached by another of its names (existing_file.cpp); otherwise true
// when something is in the way of the member's output path.
bool CheckExistingFile();
void ShowUnzippingStatus();
// "Unzipping NAME" with the name part of CurrentFileName; its length.
constexpr uint32_t UNZIPPING_CAPTION_SIZE = FOLDER_CAPACITY + 32;   // the text around the name fits 32 bytes
uint32_t FormatUnzippingCaption(char* buffer, uint32_t capacity);
constexpr uint32_t OVERWRITE_QUESTION_SIZE = MESSAGE_BUFFER_SIZE;   // "File NAME already exists. ...", in MessageBuffer

// ---- Target folder and output paths (paths.cpp, folders.cpp) ----------------

constexpr uint32_t PATH_WORK_SIZE = 2 * OUTPUT_PATH_SIZE;   // joins are built here

struct PathProbe {
  bool present;
  bool directory;
};

const char* FileNamePart(const char* path);
void AppendSeparator(char* path, uint32_t capacity);
void StripTrailingSeparator(char* path);
PathProbe ProbePath(const char* path);
bool MakeFolder(const char* path);
char* GetCurrentFolder(char* buffer, uint32_t size);
bool IsValidDrive(const char* path);
bool ReadFolderVariable(const char* name, char* buffer);
bool EnsureWindowsTemp(char* buffer, uint32_t capacity);
bool WindowsTempFolder(char* buffer, uint32_t capacity);
bool DefaultUnzipFolder(char* folder);
void JoinOutputPath();
// The stored name in OutputPath joined below UnzipFolder, into work; shared
// by files and directory entries. Ends the run for a name that Windows
// cannot hold below the folder (name_rules.h).
void JoinMemberPath(char* work, uint32_t capacity);
void CreateOutputFolders();
