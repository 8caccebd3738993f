"""Member names, paths and builder texts through the real stub in four
code page settings of the rig: Windows 1252 (OEM 437), Japanese 932,
Chinese 936 and UTF-8 65001 (ANSI and OEM; see scripts/wine-env.sh). Each
setting is one class of the same cases, so that its prefix is started
once and stays warm; every class first checks, with a probe program, that
its processes really get those code pages.

The cases: names stored in the OEM code page with bit 11 clear (double
byte names whose trail byte is 0x5C, the back-slash, under 932 and 936;
cp437 accents under 1252, and under 65001, where the OEM code page is no
DOS one); names flagged as UTF-8 that no ANSI code page holds; a program
started from a folder, and under a name, that the code page lacks;
builder texts in UTF-8 (start-up message, title, target folder on C:);
two members that Windows takes for one file; and pictures of the main
dialog showing a Japanese folder. Each case checks the whole transcript
and the exact names and bytes the run left on the host.
"""
import shutil
import zipfile
from dataclasses import dataclass

import events as ev
from driver_script import Script
from dialog_case import CLOSE, FOLDER, UNZIP, DialogCase, count_box
from oem_names import UTF8_NAME_FLAG, oem_info_class, raw_names, write_named_zip, write_oem_zip
from rig import CODE_PAGES, code_pages_of, fresh_folder, host_files, host_names, paths, windows_path
from sfx_files import ToolFailed, build_sfx, sample_inputs
from stub_case import EXIT_CODE, main_dialog, stop_box
from stub_texts import DEFAULT_TITLE
from unattended import UNATTENDED_RUN, unattended_options, unattended_script

# The box of a member whose file Windows already has from this run, or
# found there before it, under another of its names (message 43); it
# names the member's path in the target folder.
SAME_FILE = ("File \"{}\" would replace another file of its name on Windows, unzipped or found "
             "before it; unzip cancelled.")

# Names flagged as UTF-8 (bit 11, as Python's zipfile writes any name that
# is not ASCII): no ANSI code page holds all of them, and the last is
# outside the 16-bit range (a surrogate pair in UTF-16).
FLAGGED_MEMBERS = {
    "Русский.txt": b"Cyrillic.\r\n",
    "日本語.txt": b"Japanese.\r\n",
    "emoji 😀.txt": b"A smile.\r\n",
}

# Texts the builder stores as UTF-8; the folder is on drive C: of the
# setting's prefix, and every setting but 1252 lacks some of these
# letters (932 all of the accents, 936 the dash and none else).
BUILDER_MESSAGE = "Installer für Müller – OK?"
BUILDER_TITLE = "Café Setup"
BUILDER_FOLDER = ("Programme", "Müller")  # C:\Programme\Müller
BUILDER_FILES = 2  # sample_inputs: readme.txt, docs/notes.txt

# The target folder of the pictures.
JAPANESE_FOLDER = "C:\\ソフト\\表示"


@dataclass
class Setting:
    ansi_codec: str   # Python's codec of the ANSI code page, None for UTF-8
    oem_codec: str    # the code page the stub reads names with bit 11 clear in
    oem_members: dict   # {name: bytes, None for a folder "NAME/"}, stored in oem_codec
    same_file_oem: str  # an OEM name that also goes into an archive as a flagged name
    foreign_folder: str  # a folder ("A/B") the code page lacks a letter of
    foreign_program: str  # a program name the code page lacks letters of


# Under 932 and 936 the second byte of 表, ソ, 運, 黒 and 錦 is 0x5C, which
# a byte-wise scan would take for a folder separator. Under 65001 the OEM
# code page is UTF-8 too, which DOS archivers never wrote: such names are
# still cp437, so é (0x82) and è (0x8A) stay two files.
SETTINGS = {
    1252: Setting("cp1252", "cp437",
                  {"café.txt": b"With an acute accent.\r\n", "cafè.txt": b"With a grave accent.\r\n"},
                  "café.txt", "Users/Łukasz/Downloads", "セットアップ.exe"),
    932: Setting("cp932", "cp932",
                 {"表示.txt": b"Display.\r\n", "ソフト.txt": b"Software.\r\n",
                  "dir/ソフト.txt": b"Software in a folder.\r\n"},
                 "ソフト.txt", "Users/Łukasz/Downloads", "설치.exe"),
    936: Setting("gbk", "gbk",
                 {"運行.txt": b"Run.\r\n", "黒板.txt": b"Blackboard.\r\n", "錦/": None,
                  "錦/運行.txt": b"Run, in a folder.\r\n"},
                 "運行.txt", "Users/Łukasz/Downloads", "설치.exe"),
    65001: Setting(None, "cp437",
                   {"café.txt": b"With an acute accent.\r\n", "cafè.txt": b"With a grave accent.\r\n"},
                   "café.txt", "Users/Łukasz/日本語 😀", "설치 😀.exe"),
}


def with_folders(members):
    """members with every folder that their names imply ("A/", "A/B/")."""
    tree = dict(members)
    for name in members:
        parts = name.rstrip("/").split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            tree.setdefault("/".join(parts[:depth]) + "/", None)
    return tree


def foreign(codec, text):
    """True when the code page of codec lacks a letter of text; always
    under UTF-8 (codec None), which has them all."""
    if codec is None:
        return True
    try:
        text.encode(codec)
    except UnicodeEncodeError:
        return True
    return False


def write_mixed_zip(path, members):
    """A stored ZIP of (name, bytes, codec) members: codec None writes the
    name as zipfile does (UTF-8 with bit 11 when not ASCII), a codec
    writes it in that code page with bit 11 clear."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for name, data, codec in members:
            info_class = zipfile.ZipInfo if codec is None else oem_info_class(codec)
            archive.writestr(info_class(name, date_time=(2024, 3, 15, 14, 30, 46)), data)
    return path


def stand_in(name):
    """A name of the same length in bytes as name, ending in "_" instead
    of its last ASCII letter: the builder never sees two names of one
    file, and the built file gets the real name afterwards."""
    assert name[-1].isascii()
    return name[:-1] + "_"


def build_keeping_both(folder, members):
    """A self-extractor of the archive of members ((name, bytes, codec));
    when the builder refuses the second name (it is the same file as the
    first on Windows), the archive holds a stand-in for it, and the built
    file is then given the real name in the local and the central record
    (the envelope's CRC does not cover the ZIP data)."""
    archive = write_mixed_zip(folder / "in.zip", members)
    try:
        return build_sfx(folder / "test.exe", [], "--zip", archive)
    except ToolFailed:
        pass
    name, data, codec = members[-1]
    real = name.encode(codec) if codec else name.encode()
    fake = stand_in(name)
    archive = write_mixed_zip(folder / "in.zip", members[:-1] + [(fake, data, codec)])
    program = build_sfx(folder / "test.exe", [], "--zip", archive)
    built = program.read_bytes()
    fake = fake.encode(codec) if codec else fake.encode()
    assert len(fake) == len(real) and built.count(fake) == 2, (fake, real)
    program.write_bytes(built.replace(fake, real))
    return program


class CodePageCases:
    """The cases of one setting; a subclass names it (code_page)."""
    group = "code_pages"
    code_page = None
    checked_settings = {}  # code page -> what the probe said, once per run

    @property
    def setting(self):
        return SETTINGS[self.code_page]

    def needed_parts(self):
        return super().needed_parts() + [paths.code_page_probe]

    def setUp(self):
        super().setUp()
        if self.code_page not in self.checked_settings:
            folder = fresh_folder(self.group, "probes", f"cp{self.code_page}")
            self.checked_settings[self.code_page] = code_pages_of(self.code_page, folder)
        self.assertEqual(self.checked_settings[self.code_page], CODE_PAGES[self.code_page],
                         f"the ANSI and OEM code pages of setting {self.code_page}")

    def folder_for(self, case):
        return self.work_folder(f"cp{self.code_page} {case}")

    def play(self, script, folder, code_page=None):
        return super().play(script, folder, code_page or self.code_page)

    def unzip_in_dialog(self, program, folder, target, ending):
        """Starts program, types target into the folder field, unzips and
        answers the box the run ends with: a count box goes back to the
        dialog, which is closed; a stop box ends the program."""
        script = (self.dialog_script(program, folder).type(FOLDER, target).click(UNZIP)
                  .expect_box().press("OK"))
        events = [ev.start(), main_dialog(), ev.typed(FOLDER, target), ev.click(UNZIP),
                  ending, ev.press("OK")]
        if ending["icon"] == "none":
            script.click(CLOSE)
            events.append(ev.click(CLOSE))
        script.expect_exit()
        self.assertRun(self.play(script, folder), events + [ev.exit(EXIT_CODE)])

    # ---- names -----------------------------------------------------------

    def test_oem_names_unpack_under_their_names(self):
        folder = self.folder_for("oem names")
        members = self.setting.oem_members
        archive = write_oem_zip(folder / "in.zip", members, self.setting.oem_codec)
        self.assertEqual(raw_names(archive),
                         [(name.encode(self.setting.oem_codec), 0) for name in members])
        target = folder / "unpacked"
        program = build_sfx(folder / "test.exe", [], "--zip", archive, *unattended_options(target))
        self.assertRun(self.play(unattended_script(program, folder), folder), UNATTENDED_RUN)
        self.assertEqual(host_files(target), with_folders(members))

    def test_flagged_utf8_names_unpack_under_their_names(self):
        folder = self.folder_for("flagged names")
        archive = write_named_zip(folder / "in.zip", FLAGGED_MEMBERS)
        self.assertEqual(raw_names(archive),
                         [(name.encode(), UTF8_NAME_FLAG) for name in FLAGGED_MEMBERS])
        program = build_sfx(folder / "test.exe", [], "--zip", archive)
        target = folder / "unpacked"
        self.unzip_in_dialog(program, folder, windows_path(target), count_box(len(FLAGGED_MEMBERS)))
        self.assertEqual(host_files(target), FLAGGED_MEMBERS)

    # ---- where the program is ----------------------------------------------

    def test_a_program_in_a_folder_the_code_page_lacks_unpacks(self):
        # Unattended into "unpacked" below the current folder, which is the
        # program's own folder.
        folder = self.folder_for("foreign folder")
        self.assertTrue(foreign(self.setting.ansi_codec, self.setting.foreign_folder))
        home = folder.joinpath(*self.setting.foreign_folder.split("/"))
        home.mkdir(parents=True)
        source = sample_inputs(folder)
        program = build_sfx(home / "test.exe", source, "--auto", "--folder", "unpacked")
        self.assertRun(self.play(unattended_script(program, home), folder), UNATTENDED_RUN)
        self.assertEqual(host_files(home / "unpacked"), host_files(folder / "payload"))
        self.assertEqual(host_names(home), ["test.exe", "unpacked/", "unpacked/docs/",
                                            "unpacked/docs/notes.txt", "unpacked/readme.txt"])

    def test_a_program_whose_name_the_code_page_lacks_shows_it_and_unpacks(self):
        folder = self.folder_for("foreign name")
        name = self.setting.foreign_program
        self.assertTrue(foreign(self.setting.ansi_codec, name))
        program = build_sfx(folder / name, sample_inputs(folder))
        target = folder / "unpacked"
        script = (self.dialog_script(program, folder).title().type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().press("OK").click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(name), ev.title(f"{DEFAULT_TITLE} - {name}"),
            ev.typed(FOLDER, windows_path(target)), ev.click(UNZIP), count_box(BUILDER_FILES),
            ev.press("OK"), ev.click(CLOSE), ev.exit(EXIT_CODE)])
        self.assertEqual(host_files(target), host_files(folder / "payload"))

    # ---- texts of the builder ----------------------------------------------

    def test_builder_texts_show_as_written_and_the_folder_is_made(self):
        folder = self.folder_for("builder texts")
        windows_folder = "C:\\" + "\\".join(BUILDER_FOLDER)
        made = paths.drive_c(self.code_page).joinpath(*BUILDER_FOLDER)
        shutil.rmtree(paths.drive_c(self.code_page) / BUILDER_FOLDER[0], ignore_errors=True)
        program = build_sfx(folder / "test.exe", sample_inputs(folder),
                            "--message", BUILDER_MESSAGE, "--title", BUILDER_TITLE,
                            "--setup-title", "--folder", windows_folder)
        script = (Script().folder(folder).start(program).expect_box().press("OK").expect_window()
                  .title().read(FOLDER).click(UNZIP).expect_box().press("OK").click(CLOSE)
                  .expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), ev.box(BUILDER_TITLE, BUILDER_MESSAGE, "none", ["OK"]), ev.press("OK"),
            ev.window("#32770", BUILDER_TITLE), ev.title(BUILDER_TITLE),
            ev.control(FOLDER, "Edit", windows_folder), ev.click(UNZIP), count_box(BUILDER_FILES),
            ev.press("OK"), ev.click(CLOSE), ev.exit(EXIT_CODE)])
        self.assertEqual(host_files(made), host_files(folder / "payload"))

    # ---- one file on Windows -----------------------------------------------

    def test_two_names_of_one_file_stop_before_the_second(self):
        # case, members ((name, bytes, codec: None flags non-ASCII names as
        # UTF-8)); the run stops at the last member, and only the first
        # member's file is there, with its bytes
        oem = self.setting.same_file_oem
        table = [
            ("letter case", [("readme.txt", b"The first file.\r\n", None),
                             ("README.TXT", b"The second file.\r\n", None)]),
            ("letter case beyond ASCII", [("файл.txt", b"The first file.\r\n", None),
                                          ("ФАЙЛ.TXT", b"The second file.\r\n", None)]),
            ("the OEM and the UTF-8 name", [(oem, b"The first file.\r\n", self.setting.oem_codec),
                                            (oem, b"The second file.\r\n", None)]),
        ]
        for case, members in table:
            with self.subTest(case=case):
                folder = self.folder_for("same file " + case)
                program = build_keeping_both(folder, members)
                target = folder / "unpacked"
                first, second = members
                self.unzip_in_dialog(program, folder, windows_path(target),
                                     stop_box(SAME_FILE.format(windows_path(target / second[0]))))
                self.assertEqual(host_files(target), {first[0]: first[1]})


class PictureCases:
    """A picture of the main dialog showing a Japanese folder, for the
    settings that take one (932 and 1252); it stays in the case's folder
    as main-dialog-cpNNNN.png."""

    def test_a_picture_of_the_main_dialog_with_a_japanese_folder(self):
        # The folder is typed in: the builder's texts have a case of their
        # own, this one is about the letters on the screen.
        folder = self.folder_for("picture")
        program = build_sfx(folder / "test.exe", sample_inputs(folder))
        picture = folder / f"main-dialog-cp{self.code_page}.png"
        script = (self.dialog_script(program, folder).type(FOLDER, JAPANESE_FOLDER).read(FOLDER)
                  .screenshot(picture).click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(), ev.typed(FOLDER, JAPANESE_FOLDER),
            ev.control(FOLDER, "Edit", JAPANESE_FOLDER), ev.screenshot(1024, 768),
            ev.click(CLOSE), ev.exit(EXIT_CODE)])
        self.assertTrue(picture.exists())


class CodePage1252Test(CodePageCases, PictureCases, DialogCase):
    code_page = 1252


class CodePage932Test(CodePageCases, PictureCases, DialogCase):
    code_page = 932


class CodePage936Test(CodePageCases, DialogCase):
    code_page = 936


class CodePage65001Test(CodePageCases, DialogCase):
    code_page = 65001
