// Whether Windows can hold a stored member name as a file or folder below
// the target folder. The unpacking run (paths.cpp) stops at a name that is
// not acceptable before anything is created for it; the builder applies
// the same rules to the names of the files it packs, so that it never
// stores a name the stub would refuse.
#pragma once

// Besides NAME_ACCEPTABLE: two ways of leading out of the target folder,
// and two names that Windows cannot give a file.
enum MemberNameVerdict {
  NAME_ACCEPTABLE,
  NAME_PARENT_COMPONENT,     // a component climbs up: "..", or ".." with dots and blanks after it
  NAME_DRIVE,                // "x:" in front, after any leading separators
  NAME_RESERVED_CHARACTER,   // : < > " | ? * or a byte below 0x20 (a colon past the drive opens a data stream)
  NAME_DEVICE,               // a component names a device (CON, NUL, COM0-COM9, COM¹, ...), with any extension
};

// The verdict on a zero-terminated member name in UTF-8, whose components are
// separated by "/" or "\". The verdicts are tried in the order above: a
// climbing component anywhere, then the drive form (so its colon is not
// counted as a reserved character), then, component by component, the
// first reserved character or device name.
MemberNameVerdict ClassifyMemberName(const char* name);
