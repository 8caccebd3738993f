"""Unattended runs of the real stub through its main dialog: the header
flag (--auto) and the command-line switch /AUTO, with and without a
folder, a quoted folder with blanks, a word run on into the folder, an
empty quoted folder (the default rule then applies), and /NOAUTO, which turns the flag
off. An unattended run shows no count box; its dialog closes by itself.
"""
import events as ev
from driver_script import Script
from dialog_case import CLOSE, FOLDER, DialogCase, make_payload
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog


class UnattendedTest(DialogCase):
    group = "unattended"

    def test_unattended_runs(self):
        # name, build options (given the default folder), command tail (given the
        # tail's folder), where the files go
        table = [
            ("flag", lambda default: ["--auto", "--folder", default], lambda tail: "",
             "default"),
            ("switch", lambda default: ["--folder", default], lambda tail: "/AUTO", "default"),
            ("switch in lower case", lambda default: ["--folder", default], lambda tail: "-auto",
             "default"),
            ("switch with a folder", lambda default: ["--folder", default],
             lambda tail: f"/AUTO {tail}", "tail folder"),
            ("flag and a quoted folder", lambda default: ["--auto", "--folder", default],
             lambda tail: f'/AUTO "{tail}" /x', "tail folder"),
            ("switch word run on", lambda default: ["--folder", default],
             lambda tail: "/automatic", "MATIC"),
            ("switch with an empty quoted folder", lambda default: ["--folder", default],
             lambda tail: '/AUTO ""', "TMP"),
        ]
        for name, options, tail, where in table:
            with self.subTest(name):
                folder = self.work_folder(name)
                source = make_payload(folder)
                targets = {"default": folder / "default", "tail folder": folder / "a tail folder",
                           "MATIC": folder / "MATIC", "TMP": folder / "from TMP"}
                program = build_sfx(folder / "test.exe", [source],
                                    *options(windows_path(targets["default"])))
                # The dialog may come and go faster than the driver looks.
                script = (Script().env("TMP", windows_path(targets["TMP"])).folder(folder)
                          .start(program, tail(windows_path(targets["tail folder"])))
                          .expect_exit_without_box())
                self.assertRun(self.play(script, folder), [ev.start(), ev.exit(0)])
                self.assertUnpacked(source, targets[where] / "payload")
                for other, path in targets.items():
                    if other != where:
                        self.assertFalse(path.exists(), other)

    def test_noauto_waits_for_the_user(self):
        folder = self.work_folder("noauto")
        source = make_payload(folder)
        target = folder / "target"
        program = build_sfx(folder / "test.exe", [source], "--auto", "--folder",
                            windows_path(target))
        script = (self.dialog_script(program, folder, "/NOAUTO").read(FOLDER).click(CLOSE)
                  .expect_exit())
        self.assertRun(self.play(script, folder), [
            ev.start(), main_dialog(),
            ev.control(FOLDER, "Edit", windows_path(target)),
            ev.click(CLOSE), ev.exit(0)])
        self.assertFalse(target.exists())
