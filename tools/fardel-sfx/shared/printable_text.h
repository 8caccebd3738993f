// Texts from outside the tool, shown on a terminal or written to a log:
// member names, labels, trailer texts, paths, and the program's messages
// that hold them. A hostile text must neither drive the terminal nor pass
// for another, so PrintableText, the one rule for them all, escapes
//
//   - the C0 controls, DEL and the C1 controls, which terminals act on,
//     and every byte that is not well-formed UTF-8, as \xNN, one escape
//     for each byte;
//   - the bidirectional embeddings, overrides and isolates (U+202A to
//     U+202E, U+2066 to U+2069) and the line and paragraph separators
//     (U+2028, U+2029), which reorder or break what is shown
//     ("invoice\u202etxt.exe" shows as "invoiceexe.txt"), as \uNNNN.
//
// Every other character is shown as it is. The result is the same when it
// is escaped again. (info --json has its own form.)
#pragma once

#include <stdint.h>

#include <string>

// The C0 controls, DEL and the C1 controls, which terminals act on: the
// characters PrintableText escapes and no text of the tool's own may hold.
bool IsControlCharacter(uint32_t codePoint);

std::string PrintableText(const std::string& text);

// info --names' form, for scripts that want each name's characters: only
// the controls and malformed bytes escaped, as \xNN.
std::string NameForScripts(const std::string& text);

// The same in double quotes, which show blanks at either end.
std::string QuotedText(const std::string& text);
