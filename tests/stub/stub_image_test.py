"""The built sfxstub.exe as the Windows loader and shell read it.

The image may be loaded at any address (a complete base relocation table,
address space layout randomisation allowed), keeps data out of execution,
has no exception handlers, is aware of terminal servers, and carries
exactly three resources: the icon, a manifest that asks for the rights of
the user who starts it, names the Windows versions it supports, is aware
of the screen's DPI and asks for version 6 of the common controls, and a
version resource that names the program and carries the project's version.

Usage: stub_image_test.py SFXSTUB.EXE (exit code 77 when it does not exist)
"""

import re
import struct
import subprocess
import sys
import tempfile
import types
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import fold_sections
import gen_icon
import gen_manifest
import gen_version
import pe_image as pe

STUB = Path(sys.argv[1]) if len(sys.argv) > 1 else None
SKIPPED = 77

IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_32BIT_MACHINE = 0x0100
MACHINE_I386 = 0x14C
SUBSYSTEM_WINDOWS_GUI = 2
DYNAMIC_BASE, NX_COMPAT, NO_SEH, TERMINAL_SERVER_AWARE = 0x0040, 0x0100, 0x0400, 0x8000
PAGE_SIZE = 4096
FILE_ALIGNMENT = 512
# Every self-extracting file carries the stub: it stays within 44 blocks
# of the file alignment, the headers' block and 43 of contents.
STUB_FILE_CAP = 22528
SYSTEM_DLLS = ["ADVAPI32.DLL", "GDI32.DLL", "KERNEL32.DLL", "USER32.DLL"]

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
US_ENGLISH = 0x409
ICON_GROUP = struct.Struct("<HHHBBBBHHIH")   # header and the one entry

# Indirect calls and jumps through a 32-bit address: FF 15 and FF 25.
INDIRECT_CALL, INDIRECT_JUMP = b"\xff\x15", b"\xff\x25"

FIXED_FILE_INFO = struct.Struct("<13I")
PROJECT_LINE = re.compile(r"^project\(fardel_sfx VERSION (\d+)\.(\d+)\.(\d+)", re.MULTILINE)
TOP_LISTS = Path(__file__).resolve().parents[2] / "CMakeLists.txt"

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SUPPORTED_SYSTEMS = [
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",   # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",   # 10 and 11
]


class FoldingRuns(unittest.TestCase):
    """Which sections folding takes for one run, whatever the page their
    ends fall on."""

    @staticmethod
    def runs(layout):
        sections = [types.SimpleNamespace(name=name, virtual_address=start, virtual_size=size)
                    for name, start, size in layout]
        image = types.SimpleNamespace(sections=sections, optional=lambda form, offset: PAGE_SIZE)
        return [[s.name for s in run.sections] for run in fold_sections.runs_of(image)]

    def test_a_section_right_behind_a_run_joins_it_also_on_a_page_boundary(self):
        cases = [
            # the resources end inside a page; the variables on the next
            ([(".text", 0x1000, 0x4940), (".rsrc", 0x5940, 0x600), (".reloc", 0x5F40, 0x430),
              (".bss", 0x7000, 0xB94)],
             [[".text", ".rsrc", ".reloc"], [".bss"]]),
            # the resources end exactly on a page: the relocations still join
            ([(".text", 0x1000, 0x4940), (".rsrc", 0x5940, 0x6C0), (".reloc", 0x6000, 0x430),
              (".bss", 0x7000, 0xB94)],
             [[".text", ".rsrc", ".reloc"], [".bss"]]),
            # the run ends on a page: the variables, a page further, do not
            ([(".text", 0x1000, 0x4000), (".reloc", 0x5000, 0x1000), (".bss", 0x7000, 0xB94)],
             [[".text", ".reloc"], [".bss"]]),
        ]
        for layout, expected in cases:
            with self.subTest(layout=layout):
                self.assertEqual(self.runs(layout), expected)


class PackingImportNames(unittest.TestCase):
    """The import names as folding writes them: DLL names, then function
    names, each with its zero and nothing between, every address-table
    entry two bytes before its name."""

    START, TABLES, NAMES = 0x1000, 0x1040, 0x1060

    def test_the_names_are_written_back_to_back_and_the_run_ends_behind_them(self):
        memory = bytearray(self.NAMES - self.START)
        names = bytearray()

        def entry(data):
            rva = self.NAMES + len(names)
            names.extend(data)
            return rva

        alpha, be = entry(b"\x01\x00Alpha\0"), entry(b"\x02\x00Be\0\0")
        entry(b"\x60\x10\x00\x00")                       # a library's link-time word
        gamma = entry(b"\x03\x00Gamma\0")
        first, second = entry(b"ONE.dll\0"), entry(b"TWO.dll\0")
        memory += names
        tables = self.TABLES - self.START
        struct.pack_into("<6I", memory, tables, alpha, be, 0, gamma, 0, 0)
        pe.IMPORT_DESCRIPTOR.pack_into(memory, 0, 0, 0, 0, first, self.TABLES)
        pe.IMPORT_DESCRIPTOR.pack_into(memory, pe.IMPORT_DESCRIPTOR.size, 0, 0, 0, second,
                                       self.TABLES + 12)
        section = types.SimpleNamespace(name=fold_sections.IMPORT_NAMES_SECTION,
                                        virtual_address=self.NAMES, virtual_size=len(names))
        run = fold_sections.Run(types.SimpleNamespace(name=".text", virtual_address=self.START,
                                                      virtual_size=self.NAMES - self.START))
        run.sections.append(section)
        image = types.SimpleNamespace(directory=lambda number: (self.START, 60))

        fold_sections.pack_import_names(image, [run], [memory])

        packed = b"ONE.dll\0TWO.dll\0Alpha\0Be\0Gamma\0"
        self.assertEqual(bytes(memory[self.NAMES - self.START:]), packed)
        self.assertEqual(section.virtual_size, len(packed))
        self.assertEqual(run.end, self.NAMES + len(packed))
        self.assertEqual([pe.IMPORT_DESCRIPTOR.unpack_from(memory, at)[3] for at in (0, 20)],
                         [self.NAMES, self.NAMES + 8])
        self.assertEqual(struct.unpack_from("<6I", memory, tables),
                         tuple(self.NAMES + at - pe.IMPORT_HINT_SIZE for at in (16, 22))
                         + (0, self.NAMES + 25 - pe.IMPORT_HINT_SIZE, 0, 0))


class StubImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image = pe.read_image(STUB.read_bytes())

    def test_headers_ask_for_a_relocatable_image_without_exception_handlers(self):
        image = self.image
        self.assertEqual(image.machine, MACHINE_I386)
        self.assertEqual(image.characteristics & (IMAGE_FILE_RELOCS_STRIPPED | IMAGE_FILE_EXECUTABLE_IMAGE
                                                  | IMAGE_FILE_32BIT_MACHINE),
                         IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_32BIT_MACHINE)
        self.assertEqual(image.optional("<H", pe.OPT_SUBSYSTEM), SUBSYSTEM_WINDOWS_GUI)
        self.assertEqual(image.optional("<H", pe.OPT_DLL_CHARACTERISTICS),
                         DYNAMIC_BASE | NX_COMPAT | NO_SEH | TERMINAL_SERVER_AWARE)

    def test_no_section_is_both_writable_and_executable(self):
        for section in self.image.sections:
            with self.subTest(section.name):
                flags = section.characteristics
                self.assertFalse(flags & pe.SCN_WRITE and flags & pe.SCN_EXECUTE)

    def relocated_offsets(self):
        """RVAs of the 32-bit addresses the table fixes up, in its order."""
        fixed = []
        for page, entries in pe.relocations(self.image):
            types = [kind for kind, _ in entries]
            with self.subTest(page=hex(page)):
                self.assertEqual(page % PAGE_SIZE, 0)
                # Blocks stay 32-bit aligned: only a last padding entry.
                self.assertEqual(len(entries) % 2, 0)
                self.assertNotIn(pe.REL_ABSOLUTE, types[:-1])
                self.assertEqual(set(types) - {pe.REL_ABSOLUTE}, {pe.REL_HIGHLOW})
            fixed += [page + offset for kind, offset in entries if kind == pe.REL_HIGHLOW]
        return fixed

    def test_relocation_table_fixes_addresses_that_point_into_the_image(self):
        image = self.image
        rva, size = image.directory(pe.DIR_BASE_RELOCATION)
        self.assertGreater(size, 0)
        section = image.section_at(rva)
        self.assertLessEqual(rva + size, section.virtual_address + section.raw_size)
        fixed = self.relocated_offsets()
        self.assertEqual(fixed, sorted(set(fixed)))
        base = image.optional("<I", pe.OPT_IMAGE_BASE)
        end = base + image.optional("<I", pe.OPT_SIZE_OF_IMAGE)
        for address in fixed:
            value = struct.unpack("<I", image.read(address, 4))[0]
            self.assertTrue(base <= value < end, f"{value:#x} at RVA {address:#x}")

    def test_every_call_through_the_import_address_table_is_relocated(self):
        image = self.image
        base = image.optional("<I", pe.OPT_IMAGE_BASE)
        table, table_size = image.directory(pe.DIR_IMPORT_ADDRESS_TABLE)
        fixed = set(self.relocated_offsets())
        code = [s for s in image.sections if s.characteristics & pe.SCN_EXECUTE]
        calls = 0
        for section in code:
            text = image.read(section.virtual_address, min(section.virtual_size, section.raw_size))
            for opcode in (INDIRECT_CALL, INDIRECT_JUMP):
                at = text.find(opcode)
                while at >= 0:
                    if at + 6 <= len(text):
                        target = struct.unpack_from("<I", text, at + 2)[0] - base
                        if table <= target < table + table_size:
                            calls += 1
                            self.assertIn(section.virtual_address + at + 2, fixed, hex(target))
                    at = text.find(opcode, at + 1)
        self.assertGreater(calls, 0)

    def test_two_sections_back_to_back_behind_one_block_of_headers(self):
        image = self.image
        self.assertEqual([(s.name, s.characteristics) for s in image.sections],
                         [(".text", pe.SCN_CODE | pe.SCN_INITIALIZED_DATA | pe.SCN_EXECUTE | pe.SCN_READ),
                          (".bss", pe.SCN_UNINITIALIZED_DATA | pe.SCN_READ | pe.SCN_WRITE)])
        code, variables = image.sections
        headers = image.optional("<I", pe.OPT_SIZE_OF_HEADERS)
        self.assertEqual(headers, FILE_ALIGNMENT)
        self.assertEqual((code.raw_offset, variables.raw_offset, variables.raw_size), (headers, 0, 0))
        self.assertEqual(code.raw_offset + code.raw_size, len(image.data))
        self.assertEqual(code.raw_size, pe.align(code.virtual_size, FILE_ALIGNMENT))
        # The variables keep the address the linker gave them, after the
        # sections that folding merged: past the code, at most one page of
        # address space further where folding shrank the merged run.
        code_end = pe.align(code.virtual_address + code.virtual_size, PAGE_SIZE)
        self.assertIn(variables.virtual_address, (code_end, code_end + PAGE_SIZE))
        self.assertEqual(image.optional("<I", pe.OPT_SIZE_OF_IMAGE),
                         pe.align(variables.virtual_address + variables.virtual_size, PAGE_SIZE))
        checksum = image.optional("<I", pe.OPT_CHECKSUM)
        self.assertEqual(checksum, fold_sections.checksum(image.data,
                                                          image.optional_offset + pe.OPT_CHECKSUM))

    def test_the_image_stays_within_its_cap(self):
        self.assertLessEqual(len(self.image.data), STUB_FILE_CAP)

    def test_folding_the_folded_image_again_leaves_it_as_it_is_and_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            copy = Path(folder) / "sfxstub.exe"
            copy.write_bytes(STUB.read_bytes())
            run = subprocess.run([sys.executable, "-B", fold_sections.__file__, str(copy)],
                                 capture_output=True, text=True, check=False)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("already folded", run.stdout)
            self.assertEqual(copy.read_bytes(), STUB.read_bytes())

    def test_imports_are_named_through_the_address_tables_of_system_dlls(self):
        found = pe.imports(self.image)
        self.assertEqual(sorted({dll.upper() for dll, _, _ in found}), SYSTEM_DLLS)
        self.assertEqual({table for _, _, table in found}, {0})
        names = [name for _, name, _ in found]
        self.assertEqual(len(names), len(set(names)))
        for call in ("MessageBoxW", "CreateFileW", "_lread", "LocalAlloc", "RegQueryValueW", "ExtTextOutW"):
            self.assertIn(call, names)
        # Paths, names and texts reach the system only through the wide
        # calls: an ANSI call would lose what the code page cannot name.
        for ansi in ("_lopen", "_lcreat", "CreateFileA", "FindFirstFileA", "CreateDirectoryA",
                     "GetModuleFileNameA", "GetCommandLineA", "GetEnvironmentVariableA",
                     "GetCurrentDirectoryA", "GetWindowsDirectoryA", "MessageBoxA", "SetDlgItemTextA",
                     "SetWindowTextA", "DialogBoxIndirectParamA", "WinExec", "RegQueryValueA",
                     "OemToCharA", "CharToOemA", "OemToCharBuffA", "CharNextA"):
            self.assertNotIn(ansi, names)
        rva, size = self.image.directory(pe.DIR_IMPORT_ADDRESS_TABLE)
        self.assertEqual(size, 4 * (len(names) + len(SYSTEM_DLLS)))

    def test_import_names_lie_packed_at_the_end_of_the_code_run(self):
        image = self.image
        rva, _ = image.directory(pe.DIR_IMPORT)
        libraries = []
        while True:
            descriptor = pe.IMPORT_DESCRIPTOR.unpack(image.read(rva, pe.IMPORT_DESCRIPTOR.size))
            if descriptor[3] == 0:
                break
            libraries.append(descriptor)
            rva += pe.IMPORT_DESCRIPTOR.size
        start = libraries[0][3]
        expected = b"".join(pe.text_at(image, dll).encode("ascii") + b"\0"
                            for _, _, _, dll, _ in libraries)
        for _, _, _, _, thunks in libraries:
            while (thunk := struct.unpack("<I", image.read(thunks, 4))[0]) != 0:
                self.assertEqual(thunk + pe.IMPORT_HINT_SIZE, start + len(expected))
                expected += pe.text_at(image, thunk + pe.IMPORT_HINT_SIZE).encode("ascii") + b"\0"
                thunks += 4
        code = image.sections[0]
        self.assertEqual(start + len(expected), code.virtual_address + code.virtual_size)
        self.assertEqual(image.read(start, len(expected)), expected)

    def test_resources_are_the_icon_the_manifest_and_the_version(self):
        found = pe.resources(self.image)
        self.assertEqual(sorted(key[:2] for key in found),
                         [(RT_ICON, gen_icon.ICON_RESOURCE_ID), (RT_GROUP_ICON, 1),
                          (RT_VERSION, gen_version.VERSION_RESOURCE_ID),
                          (RT_MANIFEST, gen_manifest.MANIFEST_RESOURCE_ID)])
        by_type = {key[0]: data for key, data in found.items()}
        image = gen_icon.image_bytes()
        self.assertEqual(by_type[RT_ICON], image)
        self.assertEqual(ICON_GROUP.unpack(by_type[RT_GROUP_ICON]),
                         (0, 1, 1, 32, 32, 16, 0, 1, 4, len(image), gen_icon.ICON_RESOURCE_ID))
        self.assertEqual(by_type[RT_MANIFEST], gen_manifest.manifest_text().encode("ascii"))

    def test_manifest_runs_as_invoker_on_the_listed_systems_aware_of_dpi(self):
        text = pe.resources(self.image)[(RT_MANIFEST, 1, 0x409)].decode("ascii")
        self.assertTrue(text.startswith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><'))
        self.assertNotIn("<!--", text)
        root = ElementTree.fromstring(text)
        self.assertEqual((root.tag, root.attrib), (f"{ASM_V1}assembly", {"manifestVersion": "1.0"}))
        self.assertEqual([child.tag for child in root],
                         [f"{ASM_V3}trustInfo", f"{COMPATIBILITY}compatibility", f"{ASM_V3}application",
                          f"{ASM_V1}dependency"])
        level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                          f"{ASM_V3}requestedExecutionLevel")
        # UI access keeps its default (none): the attribute would only
        # repeat it in every file.
        self.assertEqual(level.attrib, {"level": "asInvoker"})
        systems = root.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/"
                               f"{COMPATIBILITY}supportedOS")
        self.assertEqual([system.attrib for system in systems],
                         [{"Id": guid} for guid in SUPPORTED_SYSTEMS])
        # Aware of the system's DPI, and no other setting of the kind: long
        # paths and the UTF-8 code page are the system's to choose.
        settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
        self.assertEqual([(child.tag, child.text) for child in settings], [(f"{WINDOWS_SETTINGS}dpiAware", "true")])
        self.assertNotIn("longPathAware", text)
        self.assertNotIn("activeCodePage", text)
        controls = root.find(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
        self.assertEqual(controls.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})
        # Nothing between the elements: every byte is carried by every file.
        for element in root.iter():
            if element.tag != f"{WINDOWS_SETTINGS}dpiAware":
                self.assertEqual((element.text, element.tail), (None, None), element.tag)

    def test_version_resource_names_the_self_extractor_with_the_project_version(self):
        block = pe.resources(self.image)[(RT_VERSION, 1, US_ENGLISH)]
        root, end = pe.version_node(block)
        self.assertEqual(end, len(block))
        key, kind, value, children = root
        self.assertEqual((key, kind), ("VS_VERSION_INFO", 0))
        major, minor, patch = map(int, PROJECT_LINE.search(TOP_LISTS.read_text()).groups())
        high, low = (major << 16) | minor, patch << 16
        # signature, structure 1.0, file and product version, every flag
        # known and none set, NT Win32, an application
        self.assertEqual(FIXED_FILE_INFO.unpack(value),
                         (0xFEEF04BD, 0x00010000, high, low, high, low, 0x3F, 0, 0x40004, 1, 0, 0, 0))
        self.assertEqual([(child[0], child[1], child[2]) for child in children],
                         [("StringFileInfo", 1, b""), ("VarFileInfo", 1, b"")])
        tables = children[0][3]
        self.assertEqual([(table[0], table[1]) for table in tables], [("040904B0", 1)])
        self.assertEqual([(string[0], string[1], string[2].decode("utf-16-le")) for string in tables[0][3]],
                         [("FileDescription", 1, "Self-extractor\0")])
        self.assertEqual(children[1][3], [("Translation", 0, struct.pack("<HH", US_ENGLISH, 0x04B0), [])])


if __name__ == "__main__":
    if STUB is None or not STUB.is_file():
        print(f"skipped: no stub at {STUB}")
        sys.exit(SKIPPED)
    unittest.main(argv=sys.argv[:1], verbosity=2)
