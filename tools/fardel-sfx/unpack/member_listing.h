// The line extract and test print for each member, and the name every
// report of a member uses: the member's whole path as it lands below the
// target folder ("prog/sub/b.txt", a folder with its "/"), whatever the
// program itself shows (its status line names the last part alone).
//
// extract lists each member as it is unpacked, test (when asked) each
// member with what its check found, in the manner of the archivers'
// listings:
//
//      creating: prog/sub/
//     unpacking: prog/sub/b.txt
//       testing: prog/sub/b.txt   OK
//
// The listing follows the core's walk (MemberDoneObserver): a file whose
// data begins (the program's status line) is named there, before its
// bytes, so that a failure reported next follows its name; any other
// member when the walk is done with it.
#pragma once

#include <string>

enum class MemberListing {
  None,        // nothing is printed
  Unpacking,   // extract: "creating:" and "unpacking:" lines
  Testing,     // test -v: "testing: PATH   OK" lines
};

// Lists the members of the runs to come in this way; None takes the
// observers off.
void StartMemberListing(MemberListing listing);

// The current member's path below the target folder, escaped for the
// terminal (PrintableText).
std::string ShownMemberPath();

// test -v: the line of a member whose check failed, or that was passed
// over for a name that another member has on Windows.
void ListFailedMember();
void ListCollidedMember();
