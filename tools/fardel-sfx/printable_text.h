// Texts from files and from the file system, shown on a terminal: a
// hostile name or trailer text must not drive it, so control characters
// (C0, DEL, C1) and bytes that are not text are shown as \xNN, one escape
// for each byte.
#pragma once

#include <string>

// Printable ASCII as it is, every other byte escaped.
std::string PrintableBytes(const std::string& text);

// A UTF-8 text: its characters as they are, only control characters and
// malformed bytes escaped.
std::string PrintableText(const std::string& text);

// The same in double quotes, which show blanks at either end.
std::string QuotedText(const std::string& text);
