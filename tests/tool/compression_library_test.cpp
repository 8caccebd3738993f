// The compression libraries are loaded by build alone, when it first
// needs them: the real executable is run by sh with LD_LIBRARY_PATH
// pointing at stand-ins that cannot serve (a file that is not a library,
// a library without the functions, a folder). build is refused with the
// loader's reason and leaves nothing behind; extract, test and info,
// which never load them, run as they do without the stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace fs = std::filesystem;

namespace {

struct LoadCase {
  const char* label;
  const char* shell;   // run by sh in the work folder; $T is the tool, the stand-ins are in $W
  int exitCode;
  const char* out;
  const char* err;
};

const LoadCase LoadCases[] = {
    // build: refused at its first compression, nothing written.
    {"zlib not a library",
     "LD_LIBRARY_PATH=$W/broken-zlib $T build -q -o out.exe --stub stub.exe payload; echo $?; ls -A", 0,
     "3\npayload\nstub.exe\n",
     "fardel-sfx: libz.so.1: cannot be loaded: $W/broken-zlib/libz.so.1: file too short\n"},
    {"zlib without its functions",
     "LD_LIBRARY_PATH=$W/bare-zlib $T build -q -o out.exe --stub stub.exe payload; echo $?; ls -A", 0,
     "3\npayload\nstub.exe\n",
     "fardel-sfx: libz.so.1: cannot be loaded: $W/bare-zlib/libz.so.1: undefined symbol: crc32\n"},
    {"libdeflate a folder",
     "LD_LIBRARY_PATH=$W/folder-libdeflate $T build -q -o out.exe --stub stub.exe payload; echo $?; ls -A", 0,
     "3\npayload\nstub.exe\n",
     "fardel-sfx: libdeflate.so.0: cannot be loaded: $W/folder-libdeflate/libdeflate.so.0: cannot read file data: "
     "Is a directory\n"},
    {"stored members still take the CRC-32 from zlib",
     "LD_LIBRARY_PATH=$W/broken-zlib $T build -q --level 0 -o out.exe --stub stub.exe payload", 3, "",
     "fardel-sfx: libz.so.1: cannot be loaded: $W/broken-zlib/libz.so.1: file too short\n"},
    {"build --zip takes name CRC-32s from zlib",
     "LD_LIBRARY_PATH=$W/broken-zlib $T build -q --zip $W/ref.zip -o out.exe --stub stub.exe", 3, "",
     "fardel-sfx: libz.so.1: cannot be loaded: $W/broken-zlib/libz.so.1: file too short\n"},
    // The commands that read a built file never load them.
    {"extract", "LD_LIBRARY_PATH=$W/broken-zlib:$W/folder-libdeflate $T extract $W/ref.exe -d out && cat out/payload/a.txt",
     0, "   creating: payload/\n  unpacking: payload/a.txt\n1 file(s) unzipped successfully\na\n", ""},
    {"test", "LD_LIBRARY_PATH=$W/broken-zlib:$W/folder-libdeflate $T test $W/ref.exe", 0,
     "1 file tested, every CRC-32 matched\n", ""},
    {"info, its CRC-32 check included",
     "LD_LIBRARY_PATH=$W/broken-zlib:$W/folder-libdeflate $T info $W/ref.exe > loaded.txt && $T info $W/ref.exe | "
     "cmp - loaded.txt && grep '^EnvelopeCrc' loaded.txt | grep -o '(matches)'",
     0, "(matches)\n", ""},
};

// The stand-ins, the payload and a reference build and ZIP file in $W;
// each case runs in a fresh folder with the fake stub and the payload.
std::string MakeStandIns() {
  std::string work = MakeTempFolder();
  fs::create_directories(work + "/broken-zlib");
  WriteFile(work + "/broken-zlib/libz.so.1", std::string("not a library\n"));
  fs::create_directories(work + "/bare-zlib");
  fs::create_directories(work + "/folder-libdeflate/libdeflate.so.0");
  ToolRun bare = RunProgram("sh", {"-c", "printf 'int nothing_here;\\n' | cc -shared -fPIC -x c - "
                                         "-Wl,-soname,libz.so.1 -o '" + work + "/bare-zlib/libz.so.1'"});
  EXPECT_EQ(bare.exitCode, 0) << bare.err;
  WriteFakeStub(work);
  fs::create_directories(work + "/payload");
  WriteFile(work + "/payload/a.txt", std::string("a\n"));
  ToolRun ref = RunProgram("sh", {"-c", "cd '" + work + "' && $T build -q -o ref.exe --stub stub.exe payload && "
                                        "python3 -c \"import zipfile; z = zipfile.ZipFile('ref.zip', 'w'); "
                                        "z.write('payload/a.txt'); z.close()\""});
  EXPECT_EQ(ref.exitCode, 0) << ref.err;
  return work;
}

std::string Expanded(std::string text, const std::string& work) {
  for (size_t at; (at = text.find("$W")) != std::string::npos;) text.replace(at, 2, work);
  return text;
}

TEST(CompressionLibrary, LoadedByBuildAloneWhenFirstNeeded) {
  setenv("T", FARDEL_BINARY_DIR "/fardel-sfx", 1);
  std::string standIns = MakeStandIns();
  setenv("W", standIns.c_str(), 1);
  for (const LoadCase& c : LoadCases) {
    SCOPED_TRACE(c.label);
    std::string work = MakeTempFolder();
    fs::copy(standIns + "/stub.exe", work + "/stub.exe");
    fs::copy(standIns + "/payload", work + "/payload", fs::copy_options::recursive);
    ToolRun run = RunProgram("sh", {"-c", "cd '" + work + "' && " + c.shell});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, Expanded(c.err, standIns));
    fs::remove_all(work);
  }
  fs::remove_all(standIns);
  unsetenv("T");
  unsetenv("W");
}

}  // namespace
