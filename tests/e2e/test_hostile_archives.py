"""Archives from the world outside, through the real stub under Wine: what
their names and records can do, and that the stub either unpacks them
right or stops before anything is written wrongly. Each section below is
a class of its own.
"""
import zipfile

import events as ev
from dialog_case import FOLDER, UNZIP, DialogCase
from oem_names import UTF8_NAME_FLAG, raw_names, write_named_zip
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog, stop_box
from stub_texts import UNUSABLE_NAME
from unattended import UNATTENDED_RUN, make_tree, tree, unattended_options, unattended_script

# ---- UTF-8 member names ----------------------------------------------------
#
# A name with general purpose bit 11 set is UTF-8; the stub takes it to the
# system's ANSI code page through UTF-16, without best-fit look-alikes. The
# rig's Wine prefix has ANSI code page 1252 (and OEM code page 437); Wine
# writes ANSI file names to the host as UTF-8, so a name that comes through
# is on disk as it was stored.

# Python's zipfile sets bit 11 for every name that is not ASCII.
ZIPFILE_MEMBERS = {
    "café.txt": b"Coffee, black.\r\n",
    "déjà vu/": None,
    "déjà vu/Menü für Jürgen.txt": b"Soup of the day.\r\n",
}
# Accented Latin letters, all in code page 1252, as the builder stores them.
LATIN_TREE = {
    "u/": None,
    "u/héllo wörld.txt": b"Hello, world.\r\n",
    "u/Ærø/": None,
    "u/Ærø/façade ñandú.txt": b"Front.\r\n" * 100,
    "u/Ærø/Ça va, Ôui.txt": b"",
    "u/plain.txt": b"ASCII only.\r\n",
}
# Names the stub cannot use under code page 1252, and how its message
# shows each: "?" for every character that does not come through. A best
# fit would have made "Lodz" of the first. The last is not UTF-8 at all:
# the builder refuses such a name, so the built file is changed, the lead
# byte of "é" made a second continuation byte (bytes to find, to put).
UNUSABLE = [
    ("Łódź.txt", None, "?ód?.txt"),
    ("Ελληνικά.txt", None, "????????.txt"),
    ("日本語/計画.txt", None, "???/??.txt"),
    ("café.txt", (b"caf\xc3\xa9", b"caf\xa9\xa9"), "caf??.txt"),
]


class Utf8NamesTest(DialogCase):
    group = "hostile_archives"

    def test_names_from_python_zipfile_unpack_under_their_names(self):
        folder = self.work_folder("zipfile names")
        archive = write_named_zip(folder / "in.zip", ZIPFILE_MEMBERS)
        self.assertEqual(raw_names(archive),
                         [(name.encode(), UTF8_NAME_FLAG) for name in ZIPFILE_MEMBERS])
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [], "--zip", archive, *unattended_options(target))
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(tree(target), ZIPFILE_MEMBERS)

    def test_a_built_tree_with_accented_names_comes_back_by_its_names(self):
        folder = self.work_folder("accented tree")
        source = make_tree(folder / "payload", LATIN_TREE)
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [source / "u"], *unattended_options(target))
        with zipfile.ZipFile(program) as built:
            flags = {info.filename: info.flag_bits & UTF8_NAME_FLAG for info in built.infolist()}
        self.assertEqual(flags, {name: 0 if name.isascii() else UTF8_NAME_FLAG for name in LATIN_TREE})
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(tree(target), LATIN_TREE)

    def test_a_name_the_stub_cannot_use_stops_before_anything_is_written(self):
        for name, change, shown in UNUSABLE:
            with self.subTest(name=name):
                folder = self.work_folder("unusable " + shown)
                archive = write_named_zip(folder / "in.zip", {name: b"Not here.\r\n"})
                program = build_sfx(folder / "test.exe", [], "--zip", archive)
                if change:
                    data = program.read_bytes()
                    self.assertEqual(data.count(change[0]), 2)   # the local and the central name
                    program.write_bytes(data.replace(*change))
                target = windows_path(folder / "unpacked")
                script = (self.dialog_script(program, folder).type(FOLDER, target)
                          .click(UNZIP).expect_box().press("OK").expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, target), ev.click(UNZIP),
                    stop_box(UNUSABLE_NAME.format(shown)), ev.press("OK"), ev.exit(0)])
                self.assertFalse((folder / "unpacked").exists())
