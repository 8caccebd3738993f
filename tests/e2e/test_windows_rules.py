"""What the real stub asks of the system where Windows is stricter than
Wine, read from Wine relay traces of the stub (the driver sets WINEDEBUG
for the program it starts only; the trace lands in driver.log, limited to
the calls looked at here): a hidden and system desktop.ini in the target
folder is replaced, with overwriting on, through a CreateFileW call that
passes those attributes (6), keeps them, and the run goes on to the next
member; at start-up the library search is cut down to the system folder
(SetDefaultDllDirectories with LOAD_LIBRARY_SEARCH_SYSTEM32, SetDllDirectoryA
with "") before any library is loaded, and the shell is loaded by its
full path; the Browse button loads COM by its full path and starts it
before the folder browser, and ends it after the browser has closed.
"""
import os
import zipfile

import events as ev
import relay_trace
from dialog_case import BROWSE, CANCEL, CLOSE, FOLDER, UNZIP, DialogCase, count_box
from driver_script import Script
from rig import paths, run_in_rig, windows_path
from sfx_files import build_sfx
from stub_case import main_dialog

DESKTOP_INI = "desktop.ini"
NEXT_MEMBER = "next.txt"
OLD_INI = b"[.ShellClassInfo]\r\nIconResource=old.ico,0\r\n"
NEW_INI = b"[.ShellClassInfo]\r\nIconResource=new.ico,0\r\n"
NEXT_TEXT = b"The member after desktop.ini.\r\n"
HIDDEN_SYSTEM = 0x6
NORMAL = 0x80
CREATE_ALWAYS = 2
ATTRIB_SECONDS = 60
# Where this Wine keeps a file's DOS attributes on the host: a hex text.
DOS_ATTRIBUTES = "user.DOSATTRIB"
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
SYSTEM_FOLDER = "C:\\windows\\system32"
BROWSER_TITLE = "Browse for Folder"   # Wine's folder browser
S_OK, S_FALSE = 0, 1
LOADS = {"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW"}
TRACED = LOADS | {"CreateFileW", "SetDefaultDllDirectories", "SetDllDirectoryA",
                  "CoInitialize", "CoUninitialize", "SHBrowseForFolderW"}


def dos_attributes(path):
    """The attributes Wine stored for a host file (0 when none)."""
    try:
        return int(os.getxattr(path, DOS_ATTRIBUTES), 16)
    except OSError:
        return 0


class WindowsRulesTest(DialogCase):
    group = "windows_rules"

    @classmethod
    def setUpClass(cls):
        paths.work.mkdir(parents=True, exist_ok=True)
        cls.lift_limit = staticmethod(relay_trace.only_functions(
            TRACED, paths.work / "windows_rules-relay-setting.log"))

    @classmethod
    def tearDownClass(cls):
        cls.lift_limit()

    def traced_dialog(self, program, folder):
        """Starts the program with a relay trace and waits for its main
        dialog."""
        return (Script().env("WINEDEBUG", relay_trace.RELAY).folder(folder).start(program)
                .expect_window())

    def attrib(self, folder, *arguments):
        """Runs Wine's attrib; returns its output."""
        log = folder / f"attrib{''.join(arguments[:-1])}.log"
        code = run_in_rig("wine", "cmd", "/c", "attrib", *arguments, timeout=ATTRIB_SECONDS,
                          log=log)
        self.assertEqual(code, 0)
        return log.read_text(errors="replace")

    def hide_as_system(self, folder, path):
        """Hidden and system, through Wine's attrib: one flag a call, as
        this Wine's attrib applies only the last of several."""
        for flag in ("+h", "+s"):
            self.attrib(folder, flag, windows_path(path))

    def assertHiddenSystem(self, folder, path):
        """attrib reports archive, system and hidden for the file (its
        letters before the path), and Wine stored both of the latter."""
        shown = self.attrib(folder, windows_path(path))
        self.assertEqual(set(shown.split("Z:")[0]) - {" "}, {"A", "S", "H"}, shown)
        self.assertEqual(dos_attributes(path) & HIDDEN_SYSTEM, HIDDEN_SYSTEM)

    def test_a_hidden_system_desktop_ini_is_replaced(self):
        folder = self.work_folder("desktop.ini")
        archive = folder / "payload.zip"
        with zipfile.ZipFile(archive, "w") as out:
            out.writestr(DESKTOP_INI, NEW_INI)
            out.writestr(NEXT_MEMBER, NEXT_TEXT)
        program = build_sfx(folder / "test.exe", [], "--zip", archive, "--overwrite")
        target = folder / "target"
        target.mkdir()
        ini = target / DESKTOP_INI
        ini.write_bytes(OLD_INI)
        self.hide_as_system(folder, ini)
        self.assertHiddenSystem(folder, ini)
        script = self.traced_dialog(program, folder).type(FOLDER, windows_path(target))
        script.click(UNZIP).expect_box().press("OK").click(CLOSE).expect_exit()
        run = self.play(script, folder)
        self.assertRun(run, [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                             ev.click(UNZIP), count_box(2), ev.press("OK"), ev.click(CLOSE),
                             ev.exit(0)])
        self.assertEqual(ini.read_bytes(), NEW_INI)
        self.assertEqual((target / NEXT_MEMBER).read_bytes(), NEXT_TEXT)
        self.assertHiddenSystem(folder, ini)
        created = [(relay_trace.text(call.arguments[0]), relay_trace.number(call.arguments[5]))
                   for call in relay_trace.program_calls(run.output, program, {"CreateFileW"},
                                                         own=True)
                   if relay_trace.number(call.arguments[4]) == CREATE_ALWAYS]
        self.assertEqual(created, [(windows_path(ini), HIDDEN_SYSTEM),
                                   (windows_path(target / NEXT_MEMBER), NORMAL)])

    def test_the_library_search_is_limited_at_start_up(self):
        folder = self.work_folder("start-up")
        program = self.build(folder)
        script = self.traced_dialog(program, folder).click(CLOSE).expect_exit()
        run = self.play(script, folder)
        self.assertRun(run, [ev.start(), main_dialog(), ev.click(CLOSE), ev.exit(0)])
        # Every call of the program's thread, its own or a library's.
        thread = relay_trace.program_calls(run.output, program, TRACED)
        self.assertGreater(len(thread), 2, run.output[-3000:])
        first, second = thread[:2]
        self.assertEqual((first.function, [relay_trace.number(a) for a in first.arguments],
                          first.result), ("SetDefaultDllDirectories",
                                          [LOAD_LIBRARY_SEARCH_SYSTEM32], 1))
        self.assertEqual((second.function, relay_trace.text(second.arguments[0]), second.result),
                         ("SetDllDirectoryA", "", 1))
        loads = [relay_trace.text(call.arguments[0])
                 for call in relay_trace.program_calls(run.output, program, LOADS, own=True)]
        # The common controls by bare name (their side-by-side version is
        # found before any folder), the shell by its full path.
        self.assertEqual(loads, ["comctl32", SYSTEM_FOLDER + "\\Shell32.dll"])

    def test_com_is_on_around_the_folder_browser(self):
        folder = self.work_folder("browse")
        program = self.build(folder)
        script = (self.traced_dialog(program, folder).click(BROWSE).expect_window().click(CANCEL)
                  .select(main_dialog()["title"]).click(CLOSE).expect_exit())
        run = self.play(script, folder)
        self.assertRun(run, [ev.start(), main_dialog(), ev.click(BROWSE),
                             ev.window("#32770", BROWSER_TITLE), ev.click(CANCEL),
                             ev.select(main_dialog()["title"]), ev.click(CLOSE), ev.exit(0)])
        own = relay_trace.program_calls(run.output, program, TRACED - {"CreateFileW"}, own=True)
        steps = [(call.function, relay_trace.text(call.arguments[0])
                  if call.function in LOADS else None) for call in own]
        self.assertEqual(steps, [
            ("SetDefaultDllDirectories", None), ("SetDllDirectoryA", None),
            ("LoadLibraryA", "comctl32"), ("LoadLibraryA", SYSTEM_FOLDER + "\\Shell32.dll"),
            ("LoadLibraryA", SYSTEM_FOLDER + "\\ole32.dll"),
            ("CoInitialize", None), ("SHBrowseForFolderW", None), ("CoUninitialize", None)])
        started = own[5]
        self.assertEqual(relay_trace.number(started.arguments[0]), 0)
        self.assertIn(started.result, (S_OK, S_FALSE))
        browser = own[6]
        self.assertEqual(browser.result, 0)   # cancelled: no folder
