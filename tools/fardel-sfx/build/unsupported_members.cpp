// The texts of what a --zip archive holds that the program cannot unpack
// (see unsupported_members.h). The method numbers are the ZIP format's.
#include "tools/fardel-sfx/build/unsupported_members.h"

#include "tools/fardel-sfx/shared/printable_text.h"

namespace {

// Builds the refusal texts for archive members and whole archives that the program cannot unpack.
// Each text joins what was found to a shared ending that says how to make the archive again, so
// the wording of the advice stands in one place. The functions only return text; refusing is left
// to the caller.
constexpr uint16_t METHOD_AES = 99;

struct NamedMethod {
  uint16_t method;
  const char* name;
};

// A method missing here is still reported, by its number alone.
const NamedMethod NamedMethods[] = {
    {1, "shrink"},  {6, "implode"}, {9, "Deflate64"}, {12, "bzip2"},     {14, "LZMA"},
    {93, "Zstandard"}, {95, "XZ"},  {96, "JPEG"},     {97, "WavPack"}, {98, "PPMd"},
};

// Starts with the semicolon because it is appended straight after the closing bracket or the
// number.
const char STORED_AND_DEFLATED[] =
    "; the self-extractor unpacks only stored and deflated members: make the archive again with deflate (zip -Z deflate)";
const char WITHOUT_ZIP64[] =
    "; the self-extractor reads only archives without ZIP64: make the archive again from files rather than from a "
    "pipe, with each member and the whole archive under 4 GiB";

std::string Member(const std::string& member) { return "member " + QuotedText(member); }

}  // namespace

std::string UnsupportedMethodText(const std::string& member, uint16_t method) {
  std::string number = std::to_string(method);
  // Tested before the table, because AES is encryption and needs other advice than a change of
  // compression.
  if (method == METHOD_AES) {
    return Member(member) + " is encrypted with AES (method " + number +
           "); the self-extractor decrypts only traditional ZIP encryption: make the archive again with it (zip -e, "
           "or 7zz a -mem=ZipCrypto)";
  }
  for (const NamedMethod& named : NamedMethods) {
    if (named.method == method) {
      return Member(member) + " is compressed with " + named.name + " (method " + number + ")" + STORED_AND_DEFLATED;
    }
  }
  return Member(member) + " is compressed with method " + number + STORED_AND_DEFLATED;
}

std::string Zip64MemberText(const std::string& member) {
  return Member(member) + " has ZIP64 fields" + WITHOUT_ZIP64;
}

std::string Zip64ArchiveText() { return std::string("the archive has ZIP64 end records") + WITHOUT_ZIP64; }
