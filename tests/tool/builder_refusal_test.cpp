// What fardel-sfx build refuses: each bad command line, stub or input
// gives its exact message on stderr and its exit code, and no output file
// is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <functional>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// ---- Hand-made archives for the faults no archiver produces ------------------

struct HandMember {
  std::string name;
  std::string data;
  uint16_t flags = 0;
  uint16_t method = ZIP_METHOD_STORED;
  uint32_t descriptorSize = 0;   // 0 none, 12 without signature, 16 with it
  bool centralCrcWrong = false;
  bool descriptorCrcWrong = false;
  bool localUncompressedSize = false;   // with bit 3: the local header holds only a wrong uncompressed size
};

// With members alone and their defaults this describes a well-formed archive; the other fields
// each plant one fault.
struct HandZip {
  std::vector<HandMember> members;
  std::string gapBeforeDirectory;   // bytes between the last member and the central directory
  uint16_t diskNumber = 0;
  bool countMark = false;           // 0xFFFF entries in the end record
};

std::vector<uint8_t> MakeHandZip(const HandZip& layout) {
  std::vector<uint8_t> zip, directory;
  for (const HandMember& member : layout.members) {
    uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(member.data.data()), uInt(member.data.size())));
    uint32_t offset = uint32_t(zip.size());
    uint32_t size = uint32_t(member.data.size());
    auto common = [&](std::vector<uint8_t>& out, uint32_t crcValue, uint32_t packed, uint32_t unpacked) {
      AppendLe16(out, ZIP_VERSION_NEEDED);
      AppendLe16(out, member.flags);
      AppendLe16(out, member.method);
      AppendLe16(out, 0);
      AppendLe16(out, 0x21);
      AppendLe32(out, crcValue);
      AppendLe32(out, packed);
      AppendLe32(out, unpacked);
      AppendLe16(out, uint16_t(member.name.size()));
      AppendLe16(out, 0);
    };
    AppendLe32(zip, ZIP_LOCAL_HEADER_SIGNATURE);
    if (member.localUncompressedSize) {
      common(zip, 0, 0, size + 1);
    } else {
      common(zip, crc, size, size);
    }
    zip.insert(zip.end(), member.name.begin(), member.name.end());
    zip.insert(zip.end(), member.data.begin(), member.data.end());
    if (member.descriptorSize == DATA_DESCRIPTOR_SIZE) AppendLe32(zip, ZIP_DATA_DESCRIPTOR_SIGNATURE);
    if (member.descriptorSize != 0) {
      AppendLe32(zip, member.descriptorCrcWrong ? crc ^ 1 : crc);
      AppendLe32(zip, uint32_t(member.data.size()));
      AppendLe32(zip, uint32_t(member.data.size()));
    }
    AppendLe32(directory, ZIP_CENTRAL_HEADER_SIGNATURE);
    AppendLe16(directory, ZIP_VERSION_MADE_BY);
    common(directory, member.centralCrcWrong ? crc ^ 1 : crc, size, size);
    for (int field = 0; field < 3; ++field) AppendLe16(directory, 0);   // comment, disk, internal
    AppendLe32(directory, 0);
    AppendLe32(directory, offset);
    directory.insert(directory.end(), member.name.begin(), member.name.end());
  }
  zip.insert(zip.end(), layout.gapBeforeDirectory.begin(), layout.gapBeforeDirectory.end());
  uint32_t directoryOffset = uint32_t(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  uint16_t count = layout.countMark ? ZIP64_COUNT_MARK : uint16_t(layout.members.size());
  AppendLe32(zip, ZIP_END_RECORD_SIGNATURE);
  AppendLe16(zip, layout.diskNumber);
  AppendLe16(zip, layout.diskNumber);
  AppendLe16(zip, count);
  AppendLe16(zip, count);
  AppendLe32(zip, uint32_t(directory.size()));
  AppendLe32(zip, directoryOffset);
  AppendLe16(zip, 0);
  return zip;
}

// The control for the table below: if a plain hand-made archive were refused, the zip cases could
// fail for a reason other than the fault they plant. It also covers two things that must be
// accepted, a descriptor with signature and a folder without data.
TEST(BuilderRefusal, HandZipIsAcceptedWhenNothingIsWrong) {
  std::string folder = MakeTempFolder();
  HandZip layout;
  layout.members = {{"x.txt", "some data"}, {"d/", ""}};
  // The flag and the size go together; the flag alone would announce a descriptor that is not
  // there.
  layout.members[0].flags = ZIP_FLAG_DATA_DESCRIPTOR;
  layout.members[0].descriptorSize = DATA_DESCRIPTOR_SIZE;
  WriteFile(folder + "/in.zip", MakeHandZip(layout));
  ToolRun run = RunFardelSfx({"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder), "--zip",
                              folder + "/in.zip"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // zipfile finds the archive from its end, so it opens the self-extractor with the stub in front.
  // testzip reads the members and gives None when no CRC is wrong.
  EXPECT_TRUE(RunPython("import zipfile\nassert zipfile.ZipFile('" + folder + "/out.exe').testzip() is None\n"));
}

// ---- The refusal table ---------------------------------------------------------

// A case prepares its inputs in folder and gives the build's arguments
// after "-o OUT"; {stub} in the expected message stands for the stub path,
// {dir} for the folder.
struct RefusalCase {
  // Names the case in failures, but the label "no output" is also compared in the test to leave -o
  // out, so renaming that one changes what is run.
  const char* label;
  // Runs once per case in a fresh folder, which is why many cases can reuse f.txt and in.zip.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& stub)> prepare;
  int exitCode;
  // Holds neither the "fardel-sfx: " prefix nor the final newline; the test adds both.
  std::string message;
};

// Gives the case lambdas a return type: a bare braced list in a return statement cannot be
// deduced.
std::vector<std::string> Args(std::initializer_list<std::string> words) { return words; }

// Creates the file and gives its path, so a case can make a valid input right inside its argument
// list. The input being good leaves the option under test as the only reason to refuse.
std::string WithFile(const std::string& folder) {
  WriteFile(folder + "/f.txt", std::string("f"));
  return folder + "/f.txt";
}

std::string WithHandZip(const std::string& folder, const HandZip& layout) {
  WriteFile(folder + "/in.zip", MakeHandZip(layout));
  return folder + "/in.zip";
}

// Fields left out of the braces, such as flags and method, keep their HandMember defaults.
HandZip OneMember(const HandMember& member) {
  HandZip layout;
  layout.members = {member};
  return layout;
}

// The body runs after path, zipfile and io are set, so it only has to write the archive to path.
std::string WithPythonZip(const std::string& folder, const std::string& body) {
  std::string path = folder + "/in.zip";
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(RunPython("import zipfile, io\npath = '" + path + "'\n" + body));
  return path;
}

// 199 characters. Stored under the folder "d/" the member name becomes 2 + 199 = 201 bytes, one
// more than the limit.
const std::string Long201(201 - 2, 'n');

const std::string WindowsNames = "input names that Windows cannot hold as files:";
const std::string OneFile = " are one file on Windows";
const std::string Device = ": is a device name on Windows";
const std::string Reserved = ": holds a character that Windows does not allow in file names";

// One member, m.txt, of the given method.
std::string WithMethod(const std::string& folder, uint16_t method) {
  HandMember member{"m.txt", "data"};
  member.method = method;
  return WithHandZip(folder, OneMember(member));
}

const std::string StoredAndDeflated =
    "; the self-extractor unpacks only stored and deflated members: make the archive again with deflate (zip -Z "
    "deflate)";
const std::string WithoutZip64 =
    "; the self-extractor reads only archives without ZIP64: make the archive again from files rather than from a "
    "pipe, with each member and the whole archive under 4 GiB";

const RefusalCase RefusalCases[] = {
    // The command line.
    {"no output", [](auto& d, auto& s) { return Args({"--stub", s, WithFile(d)}); }, 2,
     "build needs -o OUT.exe"},
    {"unknown option", [](auto& d, auto& s) { return Args({"--bogus", WithFile(d)}); }, 2, "unknown option --bogus\nTry 'fardel-sfx build --help'."},
    {"value missing", [](auto& d, auto& s) { return Args({"--stub", s, WithFile(d), "--level"}); }, 2,
     "option --level needs N\nTry 'fardel-sfx build --help'."},
    {"value on a switch", [](auto& d, auto& s) { return Args({"--auto=1", WithFile(d)}); }, 2,
     "option --auto takes no value\nTry 'fardel-sfx build --help'."},
    {"level too high", [](auto& d, auto& s) { return Args({"--level", "13", WithFile(d)}); }, 2,
     "option --level takes a number from 0 to 12, not 13"},
    {"level not a number", [](auto& d, auto& s) { return Args({"--level", "9x", WithFile(d)}); }, 2,
     "option --level takes a number from 0 to 12, not 9x"},
    {"no threads", [](auto& d, auto& s) { return Args({"--threads", "0", WithFile(d)}); }, 2,
     "option --threads takes a number from 1 to 128, not 0"},
    {"threads too many", [](auto& d, auto& s) { return Args({"--threads", "129", WithFile(d)}); }, 2,
     "option --threads takes a number from 1 to 128, not 129"},
    {"ask kind", [](auto& d, auto& s) { return Args({"--message", "m", "--ask", "maybe", WithFile(d)}); }, 2,
     "option --ask takes yes-no or ok-cancel, not maybe"},
    {"ask without message", [](auto& d, auto& s) { return Args({"--ask", "yes-no", WithFile(d)}); }, 2,
     "--ask needs --message"},
    {"zip and inputs", [](auto& d, auto& s) { return Args({"--zip", "x.zip", WithFile(d)}); }, 2,
     "--zip takes no other inputs"},
    {"nothing to pack", [](auto& d, auto& s) { return Args({"--stub", s}); }, 2,
     "nothing to pack: name files or folders, or --zip"},
    {"texts without trailer", [](auto& d, auto& s) { return Args({"--no-trailer", "--info", "i", WithFile(d)}); }, 2,
     "--no-trailer leaves no room for --folder, --message, --title or --info"},
    // Switches that would make a file the user cannot run.
    {"spanned without a set", [](auto& d, auto& s) { return Args({"--spanned", WithFile(d)}); }, 2,
     "--spanned without --volumes marks one file as disk 1 of a set it is not part of: give --volumes SIZE to write "
     "a set, or --spanned-alone to make such a file for tests"},
    {"spanned alone with a set",
     [](auto& d, auto& s) { return Args({"--spanned-alone", "--volumes", "4k", WithFile(d)}); }, 2,
     "--spanned-alone marks one file spanned, not a set: it takes no --volumes"},
    {"no end check on a spanned file",
     [](auto& d, auto& s) { return Args({"--no-end-check", "--spanned-alone", WithFile(d)}); }, 2,
     "--no-end-check changes nothing in a spanned file: the program never checks its end record"},
    {"no end check on a set", [](auto& d, auto& s) { return Args({"--volumes", "4k", "--no-end-check", WithFile(d)}); },
     2, "--no-end-check changes nothing in a spanned file: the program never checks its end record"},
    {"password flag without encryption", [](auto& d, auto& s) { return Args({"--password-flag", WithFile(d)}); }, 2,
     "--password-flag asks for a password, but no member is encrypted: --password and --password-file encrypt the "
     "members, and set the flag themselves"},
    {"password flag on a ZIP file without encrypted members",
     [](auto& d, auto& s) { return Args({"--password-flag", "--zip", WithHandZip(d, OneMember({"x.txt", "x"}))}); }, 2,
     "--password-flag asks for a password, but no member is encrypted: --password and --password-file encrypt the "
     "members, and set the flag themselves"},
    // -C DIR.
    {"an input that climbs out of -C", [](auto& d, auto& s) { return Args({"-C", d, "sub/../../x"}); }, 2,
     "input sub/../../x lies outside -C {dir}: a stored name cannot climb out of the folder"},
    {"an input missing below -C", [](auto& d, auto& s) { return Args({"-C", d, "none"}); }, 3,
     "{dir}/none: No such file or directory"},
    {"a missing -C folder", [](auto& d, auto& s) { return Args({"-C", d + "/none", "."}); }, 3,
     "{dir}/none: No such file or directory"},
    {"a -C file", [](auto& d, auto& s) { return Args({"-C", WithFile(d), "."}); }, 3, "{dir}/f.txt: Not a directory"},
    {"an empty -C", [](auto& d, auto& s) { return Args({"-C", "", WithFile(d)}); }, 2,
     "option --directory needs DIR, not an empty word"},
    {"-C with --zip", [](auto& d, auto& s) { return Args({"-C", d, "--zip", "x.zip"}); }, 2,
     "-C names files and folders to pack from a folder, not --zip"},
    // Trailer texts.
    {"folder too long", [](auto& d, auto& s) { return Args({"--folder", std::string(261, 'f'), WithFile(d)}); }, 2,
     "folder is 261 bytes, at most 260 fit"},
    {"message too long", [](auto& d, auto& s) { return Args({"--message", std::string(514, 'm'), WithFile(d)}); },
     2, "message is 514 bytes, at most 513 fit"},
    {"title too long", [](auto& d, auto& s) { return Args({"--title", std::string(65, 't'), WithFile(d)}); }, 2,
     "title is 65 bytes, at most 64 fit"},
    {"info too long", [](auto& d, auto& s) { return Args({"--info", std::string(512, 'i'), WithFile(d)}); }, 2,
     "info text is 512 bytes, at most 511 fit"},
    {"trailer too long",
     [](auto& d, auto& s) {
       return Args({"--folder", std::string(260, 'f'), "--message", std::string(513, 'm'), "--title",
                    std::string(64, 't'), "--info", std::string(511, 'i'), WithFile(d)});
     },
     2, "trailer is 1353 bytes, at most 1256 fit"},
    // The stub.
    {"stub missing", [](auto& d, auto& s) { return Args({"--stub", d + "/none.exe", WithFile(d)}); }, 3,
     "{dir}/none.exe: No such file or directory"},
    {"stub without marker",
     [](auto& d, auto& s) {
       WriteFile(d + "/plain.exe", std::vector<uint8_t>(2000, 'M'));
       return Args({"--stub", d + "/plain.exe", WithFile(d)});
     },
     5, "{dir}/plain.exe: stub has no header record"},
    {"stub with two markers",
     [](auto& d, auto& s) {
       std::vector<uint8_t> image = FakeStubImage();
       std::vector<uint8_t> twice = image;
       twice.insert(twice.end(), image.begin(), image.end());
       WriteFile(d + "/twice.exe", twice);
       return Args({"--stub", d + "/twice.exe", WithFile(d)});
     },
     5, "{dir}/twice.exe: stub holds the header marker 2 times"},
    {"stub cut inside its header",
     [](auto& d, auto& s) {
       std::vector<uint8_t> image = FakeStubImage();
       image.resize(FAKE_STUB_HEADER_OFFSET + SFX_HEADER_SIZE - 1);
       WriteFile(d + "/cut.exe", image);
       return Args({"--stub", d + "/cut.exe", WithFile(d)});
     },
     5, "{dir}/cut.exe: stub ends inside its header record"},
    {"stub already built",
     [](auto& d, auto& s) {
       std::vector<uint8_t> image = FakeStubImage();
       PutLe16(image.data() + FAKE_STUB_HEADER_OFFSET + SFX_HEADER_SIZE - 2, SFX_COMPLETE);
       WriteFile(d + "/built.exe", image);
       return Args({"--stub", d + "/built.exe", WithFile(d)});
     },
     5, "{dir}/built.exe: stub is already a built self-extractor"},
    {"stub without section table",
     [](auto& d, auto& s) {
       std::vector<uint8_t> image = FakeStubImage();
       PutLe32(image.data() + PE_HEADER_OFFSET_FIELD, 0x400);
       WriteFile(d + "/nope.exe", image);
       return Args({"--stub", d + "/nope.exe", "--crc-from-sections", WithFile(d)});
     },
     5, "stub has no section table at offset 1272"},
    // Files and folders.
    {"input missing", [](auto& d, auto& s) { return Args({"--stub", s, d + "/none"}); }, 3,
     "{dir}/none: No such file or directory"},
    {"input over 4 GiB, refused by its size",
     [](auto& d, auto& s) {
       WriteFile(d + "/huge.bin", std::string());
       std::filesystem::resize_file(d + "/huge.bin", 0x100000000ull);   // sparse: no disk space, nothing to read
       return Args({"--stub", s, d + "/huge.bin"});
     },
     4, "{dir}/huge.bin: 4294967296 bytes, at most 4294967295 fit: ZIP64 is not supported"},
    // A file of the kernel's: size 0, yet it reads on.
    {"input that reads on past its size",
     [](auto& d, auto& s) { return Args({"--stub", s, "--threads", "1", WithFile(d), "/proc/self/status"}); }, 3,
     "/proc/self/status: changed while it was read"},
    {"input that reads on past its size, behind a member of several chunks, on several threads",
     [](auto& d, auto& s) {
       WriteFile(d + "/large.bin", MixedData(5u << 20));
       return Args({"--stub", s, "--threads", "4", d + "/large.bin", "/proc/self/status", WithFile(d)});
     },
     3, "/proc/self/status: changed while it was read"},
    {"name of 201 bytes",
     [](auto& d, auto& s) {
       std::filesystem::create_directories(d + "/d");
       WriteFile(d + "/d/" + Long201, std::string("x"));
       return Args({"--stub", s, d + "/d"});
     },
     4, "member name is 201 bytes, at most 200 fit: d/" + Long201},
    {"duplicate names",
     [](auto& d, auto& s) {
       std::filesystem::create_directories(d + "/a");
       std::filesystem::create_directories(d + "/b");
       WriteFile(d + "/a/x.txt", std::string("1"));
       WriteFile(d + "/b/x.txt", std::string("2"));
       return Args({"--stub", s, d + "/a/x.txt", d + "/b/x.txt"});
     },
     4, "duplicate member name: x.txt"},
    // Names Windows cannot hold, each offending path named.
    // Folders of one name on Windows are one folder (DOCS and docs); files
    // of one name collide.
    {"names one on Windows but for case",
     [](auto& d, auto& s) { return Args({"--stub", s, MakeTree(d, {"Readme.txt", "README.TXT", "docs/", "DOCS/x"})}); },
     4, WindowsNames + "\n  \"{dir}/t/README.TXT\" and \"{dir}/t/Readme.txt\"" + OneFile},
    {"names one on Windows but for trailing dots and blanks",
     [](auto& d, auto& s) { return Args({"--stub", s, MakeTree(d, {"a.txt", "a.txt.", "a.txt "})}); }, 4,
     WindowsNames + "\n  \"{dir}/t/a.txt \": ends with a blank, which Windows drops"
         "\n  \"{dir}/t/a.txt\" and \"{dir}/t/a.txt \"" + OneFile +
         "\n  \"{dir}/t/a.txt.\": ends with a dot, which Windows drops"
         "\n  \"{dir}/t/a.txt\" and \"{dir}/t/a.txt.\"" + OneFile},
    {"a folder name ending in a dot",
     [](auto& d, auto& s) { return Args({"--stub", s, MakeTree(d, {"dir./in.txt"})}); }, 4,
     WindowsNames + "\n  \"{dir}/t/dir.\": ends with a dot, which Windows drops"},
    {"device names with any extension",
     [](auto& d, auto& s) {
       return Args({"--stub", s,
                    MakeTree(d, {"Aux.", "CON/", "CON/inside.txt", "CONOUT$.log", "lpt1.log", "nul .txt", "sub/COM1",
                                 "com0.txt", "com10", "connect.txt"})});
     },
     4,
     WindowsNames + "\n  \"{dir}/t/Aux.\"" + Device + "\n  \"{dir}/t/CON\"" + Device + "\n  \"{dir}/t/CONOUT$.log\"" +
         Device + "\n  \"{dir}/t/com0.txt\"" + Device + "\n  \"{dir}/t/lpt1.log\"" + Device + "\n  \"{dir}/t/nul .txt\"" + Device +
         "\n  \"{dir}/t/sub/COM1\"" + Device},
    {"an input that is itself a device name",
     [](auto& d, auto& s) {
       WriteFile(d + "/prn.txt", std::string("p"));
       return Args({"--stub", s, d + "/prn.txt"});
     },
     4, WindowsNames + "\n  \"{dir}/prn.txt\"" + Device},
    {"reserved characters and control bytes",
     [](auto& d, auto& s) {
       return Args({"--stub", s,
                    MakeTree(d, {"a:b", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\\b", "tab\tx", "\x1f", "ok b;c,d=e+f[g]"})});
     },
     4,
     WindowsNames + "\n  \"{dir}/t/\\x1f\"" + Reserved + "\n  \"{dir}/t/a\"b\"" + Reserved + "\n  \"{dir}/t/a*b\"" +
         Reserved + "\n  \"{dir}/t/a:b\"" + Reserved + "\n  \"{dir}/t/a<b\"" + Reserved + "\n  \"{dir}/t/a>b\"" +
         Reserved + "\n  \"{dir}/t/a?b\"" + Reserved +
         "\n  \"{dir}/t/a\\b\": holds \\, which the program reads as a folder separator"
         "\n  \"{dir}/t/a|b\"" + Reserved + "\n  \"{dir}/t/tab\\x09x\"" + Reserved},
    {"special file",
     [](auto& d, auto& s) {
       std::filesystem::create_directories(d + "/t");
       mkfifo((d + "/t/pipe").c_str(), 0644);
       return Args({"--stub", s, d + "/t"});
     },
     4, "{dir}/t/pipe: not a file or folder"},
    // ZIP files.
    {"zip missing", [](auto& d, auto& s) { return Args({"--stub", s, "--zip", d + "/none.zip"}); }, 3,
     "{dir}/none.zip: No such file or directory"},
    {"zip that is not a regular file", [](auto&, auto& s) { return Args({"--stub", s, "--zip", "/dev/null"}); }, 3,
     "/dev/null: not a regular file"},
    {"zip without end record",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithFile(d)}); }, 4,
     "{dir}/f.txt: no end of central directory record"},
    {"zip parent component",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({"a/../b.txt", "x"}))}); }, 4,
     "member name has a \"..\" component: a/../b.txt"},
    {"zip parent component with backslash",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({"..\\b.txt", "x"}))}); }, 4,
     "member name has a \"..\" component: ..\\b.txt"},
    {"zip parent component with dots and blanks",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({"a/.. .\\b.txt", "x"}))}); },
     4, "member name has a \"..\" component: a/.. .\\b.txt"},
    {"zip name with a drive",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({"/c:b.txt", "x"}))}); }, 4,
     "member name starts with a drive: /c:b.txt"},
    {"file name with a colon second",
     [](auto& d, auto& s) {
       WriteFile(d + "/x:y.txt", std::string("y"));
       return Args({"--stub", s, d + "/x:y.txt"});
     },
     4, "member name starts with a drive: x:y.txt"},
    {"zip name of 201 bytes",
     [](auto& d, auto& s) {
       return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({std::string(201, 'z'), "x"}))});
     },
     4, "member name is 201 bytes, at most 200 fit: " + std::string(201, 'z')},
    {"zip duplicate names",
     [](auto& d, auto& s) {
       HandZip layout;
       layout.members = {{"same.txt", "1"}, {"same.txt", "2"}};
       return Args({"--stub", s, "--zip", WithHandZip(d, layout)});
     },
     4, "duplicate member name: same.txt"},
    {"zip Deflate64", [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithMethod(d, 9)}); }, 4,
     "{dir}/in.zip: member \"m.txt\" is compressed with Deflate64 (method 9)" + StoredAndDeflated},
    {"zip LZMA", [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithMethod(d, 14)}); }, 4,
     "{dir}/in.zip: member \"m.txt\" is compressed with LZMA (method 14)" + StoredAndDeflated},
    {"zip method without a name", [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithMethod(d, 77)}); }, 4,
     "{dir}/in.zip: member \"m.txt\" is compressed with method 77" + StoredAndDeflated},
    {"zip AES", [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithMethod(d, 99)}); }, 4,
     "{dir}/in.zip: member \"m.txt\" is encrypted with AES (method 99); the self-extractor decrypts only "
     "traditional ZIP encryption: make the archive again with it (zip -e, or 7zz a -mem=ZipCrypto)"},
    {"zip AES from 7zz",
     [](auto& d, auto& s) {
       RunProgram("7zz", {"a", "-tzip", "-mem=AES256", "-psecret", d + "/in.zip", WithFile(d)});
       return Args({"--stub", s, "--zip", d + "/in.zip"});
     },
     4,
     "{dir}/in.zip: member \"f.txt\" is encrypted with AES (method 99); the self-extractor decrypts only "
     "traditional ZIP encryption: make the archive again with it (zip -e, or 7zz a -mem=ZipCrypto)"},
    {"zip bzip2 from zipfile",
     [](auto& d, auto& s) {
       return Args({"--stub", s, "--zip",
                    WithPythonZip(d, "with zipfile.ZipFile(path, 'w', zipfile.ZIP_BZIP2) as z:\n"
                                     "    z.writestr('b.txt', b'b' * 100)\n")});
     },
     4, "{dir}/in.zip: member \"b.txt\" is compressed with bzip2 (method 12)" + StoredAndDeflated},
    {"zip64 from zipfile",
     [](auto& d, auto& s) {
       return Args({"--stub", s, "--zip",
                    WithPythonZip(d, "with zipfile.ZipFile(path, 'w') as z:\n"
                                     "    with z.open('big.txt', 'w', force_zip64=True) as f:\n"
                                     "        f.write(b'not big at all')\n")});
     },
     4, "{dir}/in.zip: member \"big.txt\" has ZIP64 fields" + WithoutZip64},
    {"zip64 count mark",
     [](auto& d, auto& s) {
       HandZip layout = OneMember({"x.txt", "x"});
       layout.countMark = true;
       return Args({"--stub", s, "--zip", WithHandZip(d, layout)});
     },
     4, "{dir}/in.zip: the archive has ZIP64 end records" + WithoutZip64},
    {"zip data descriptor whose CRC-32 is not the central directory's",
     [](auto& d, auto& s) {
       HandMember member{"x.txt", "data"};
       member.flags = ZIP_FLAG_DATA_DESCRIPTOR;
       member.descriptorSize = DATA_DESCRIPTOR_SIZE;
       member.descriptorCrcWrong = true;
       return Args({"--stub", s, "--zip", WithHandZip(d, OneMember(member))});
     },
     4, "{dir}/in.zip: member \"x.txt\" has no data descriptor with the CRC-32 and sizes of its central directory "
        "record"},
    {"zip bit 3 and a local size of its own",
     [](auto& d, auto& s) {
       HandMember member{"x.txt", "data"};
       member.flags = ZIP_FLAG_DATA_DESCRIPTOR;
       member.descriptorSize = DATA_DESCRIPTOR_SIZE;
       member.localUncompressedSize = true;
       return Args({"--stub", s, "--zip", WithHandZip(d, OneMember(member))});
     },
     4, "{dir}/in.zip: the local header of member \"x.txt\" differs from its central directory record"},
    {"zip local header differs",
     [](auto& d, auto& s) {
       HandMember member{"x.txt", "data"};
       member.centralCrcWrong = true;
       return Args({"--stub", s, "--zip", WithHandZip(d, OneMember(member))});
     },
     4, "{dir}/in.zip: the local header of member \"x.txt\" differs from its central directory record"},
    {"zip folder with data",
     [](auto& d, auto& s) { return Args({"--stub", s, "--zip", WithHandZip(d, OneMember({"d/", "abc"}))}); }, 4,
     "{dir}/in.zip: folder d/ carries data"},
    {"zip gap before the central directory",
     [](auto& d, auto& s) {
       HandZip layout = OneMember({"x.txt", "x"});
       layout.gapBeforeDirectory = "GAP";
       return Args({"--stub", s, "--zip", WithHandZip(d, layout)});
     },
     4, "{dir}/in.zip: records do not follow each other without gaps"},
    {"zip on several disks",
     [](auto& d, auto& s) {
       HandZip layout = OneMember({"x.txt", "x"});
       layout.diskNumber = 1;
       return Args({"--stub", s, "--zip", WithHandZip(d, layout)});
     },
     4, "{dir}/in.zip: archives on several disks are not supported"},
};

// Searches again from the start after each replacement, until no placeholder is left. The folder
// and stub paths must therefore not contain the placeholders themselves, or the loop would not
// end.
std::string Expand(std::string text, const std::string& folder, const std::string& stub) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, folder);
  for (size_t at; (at = text.find("{stub}")) != std::string::npos;) text.replace(at, 6, stub);
  return text;
}

TEST(BuilderRefusal, EachBadInputGivesItsMessageAndExitCodeAndNoOutput) {
  for (const RefusalCase& c : RefusalCases) {
    std::string folder = MakeTempFolder();
    std::string stub = WriteFakeStub(folder);
    std::string out = folder + "/out.exe";
    std::vector<std::string> args = {"build", "-o", out};
    std::vector<std::string> rest = c.prepare(folder, stub);
    // The other cases keep -o so that a wrong build would leave a file to find; this one must run
    // without it.
    if (std::string(c.label) == "no output") args = {"build"};
    args.insert(args.end(), rest.begin(), rest.end());
    // Adds the good stub only when the case has not named one. It lands at the very end, so a case
    // that needs its last word to stay last must name the stub itself: "value missing" does so,
    // and --level is left with nothing behind it.
    if (std::find(args.begin(), args.end(), "--stub") == args.end()) {
      args.push_back("--stub");
      args.push_back(stub);
    }
    ToolRun run = RunFardelSfx(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
    // Compares all of stderr, so a second message or a warning also fails the case.
    EXPECT_EQ(run.err, "fardel-sfx: " + Expand(c.message, folder, stub) + "\n") << c.label;
    // The build runs without -q here, so an empty stdout also shows that no success line was
    // printed.
    EXPECT_EQ(run.out, "") << c.label;
    // Holds for refusals at any stage, including those found only after inputs were examined.
    EXPECT_FALSE(FileExists(out)) << c.label;
  }
}

// Near misses of the Windows name rules build, the same name in two
// folders too, and a name left out by --exclude is never judged.
TEST(BuilderRefusal, NamesWindowsCanHoldAreKept) {
  std::string folder = MakeTempFolder();
  std::string tree = MakeTree(folder, {"com10", "connect.txt", "xnul", ".nul", "a b;c,d=e+f[g].txt",
                                       "x/read.me", "y/READ.ME", "Readme.txt", "Readme.txt.bak", "nul.txt",
                                       "A.TXT", "a.txt"});
  std::string out = folder + "/out.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--exclude", "t/nul.txt",
                              "--exclude", "t/A.TXT", tree});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> file = ReadFile(out);
  std::vector<std::string> names;
  for (const WalkedMember& member : WalkZip(file, HeaderOf(file).ZipStart).members) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"t/", "t/.nul", "t/Readme.txt", "t/Readme.txt.bak", "t/a b;c,d=e+f[g].txt",
                                             "t/a.txt", "t/com10", "t/connect.txt", "t/x/",
                                             "t/x/read.me", "t/xnul", "t/y/", "t/y/READ.ME"}));
}

TEST(BuilderRefusal, AnOutputThatCannotBeCreatedIsRefused) {
  std::string folder = MakeTempFolder();
  // The stub and the input are good, so the missing parent folder of the output is the only thing
  // that can fail.
  ToolRun run = RunFardelSfx({"build", "-o", folder + "/no/such/folder/out.exe", "--stub", WriteFakeStub(folder),
                              WithFile(folder)});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "fardel-sfx: " + folder + "/no/such/folder/out.exe: No such file or directory\n");
}

TEST(BuilderRefusal, AnUnknownCommandIsRefused) {
  ToolRun run = RunFardelSfx({"unpack"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "fardel-sfx: unknown command unpack\nTry 'fardel-sfx --help'.\n");
}

}  // namespace
