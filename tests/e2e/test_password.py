"""The password prompt of an encrypted self-extractor (built with
--password-file): its title, text and buttons; OK with the right password
unpacks every encrypted member with it, and a second run asks again;
Cancel returns to an idle dialog (a large archive's meter stays at 0);
OK with an empty box does nothing; a wrong password ends the run.
"""
import os
import zipfile

import events as ev
from dialog_case import (CANCEL, CLOSE, FOLDER, METER, OK, OVERWRITE_CHECK, PASSWORD_EDIT,
                         PASSWORD_PROMPT, PAYLOAD_FILES, STATUS, UNZIP, DialogCase, count_box,
                         make_payload)
from rig import windows_path
from sfx_files import build_sfx
from stub_case import main_dialog, stop_box
from stub_texts import PASSWORD_TITLE, WRONG_PASSWORD

PASSWORD = "Open Sesame 42"
PROMPT = "This self-extracting Zip file is password protected.\n\nPlease type the &password:"
PROMPT_WINDOW = ev.window("#32770", PASSWORD_TITLE)
MAIN_TITLE = "Fardel Self-Extractor - test.exe"
LARGE_MEMBER = 0x80000 + 4096   # stored: the archive shows the meter at once
WRONG_PASSWORDS = ("not it", "not it either", "still not it")


def refused_password(program):
    """A wrong password that the first encrypted member's check byte turns
    away. The check is one byte of an encryption header drawn afresh for
    every build, so one wrong password in 256 passes it by chance and the
    run would end at the member's CRC instead; Python's zipfile makes the
    same check."""
    with zipfile.ZipFile(program) as archive:
        encrypted = [info for info in archive.infolist() if info.flag_bits & 1]
        first = min(encrypted, key=lambda info: info.header_offset)
        for candidate in WRONG_PASSWORDS:
            try:
                archive.open(first, pwd=candidate.encode("ascii")).close()
            except RuntimeError:
                return candidate
    raise AssertionError(f"{first.filename}: every wrong password passes the check byte")


class PasswordTest(DialogCase):
    group = "password"

    def setup_case(self, case):
        folder = self.work_folder(case)
        source = make_payload(folder)
        secret = folder / "password.txt"
        secret.write_text(PASSWORD + "\n")
        program = build_sfx(folder / "test.exe", [source], "--password-file", secret)
        return folder, source, program, folder / "target"

    def prompt_script(self, program, folder, target):
        return (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                .click(UNZIP).expect_window())

    def prompt_events(self, target):
        return [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                ev.click(UNZIP), PROMPT_WINDOW]

    def test_the_right_password_opens_every_member(self):
        folder, source, program, target = self.setup_case("right")
        picture = folder / "password-dialog.png"
        script = (self.prompt_script(program, folder, target).title().read(PASSWORD_PROMPT)
                  .read(PASSWORD_EDIT).read(OK).read(CANCEL).default()
                  .type(PASSWORD_EDIT, PASSWORD).screenshot(picture).click(OK)
                  .expect_box().press("OK").select(MAIN_TITLE).click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), self.prompt_events(target) + [
            ev.title(PASSWORD_TITLE),
            ev.control(PASSWORD_PROMPT, "Static", PROMPT),
            ev.control(PASSWORD_EDIT, "Edit", ""),
            ev.control(OK, "Button", "OK", default=True),
            ev.control(CANCEL, "Button", "Cancel"),
            ev.default(OK),
            ev.typed(PASSWORD_EDIT, PASSWORD),
            ev.screenshot(1024, 768),
            ev.click(OK),
            count_box(PAYLOAD_FILES), ev.press("OK"),
            ev.select(MAIN_TITLE), ev.click(CLOSE), ev.exit(0)])
        self.assertUnpacked(source, target / "payload")

    def test_cancel_and_an_empty_password(self):
        folder, source, program, target = self.setup_case("cancel")
        script = (self.prompt_script(program, folder, target).click(OK).title().click(CANCEL)
                  .select(MAIN_TITLE).read(UNZIP).read(CLOSE).click(CLOSE).expect_exit())
        self.assertRun(self.play(script, folder), self.prompt_events(target) + [
            # OK with nothing typed leaves the prompt up.
            ev.click(OK), ev.title(PASSWORD_TITLE),
            ev.click(CANCEL),
            ev.select(MAIN_TITLE),
            ev.control(UNZIP, "Button", "&Unzip"),
            ev.control(CLOSE, "Button", "&Close", default=True),
            ev.click(CLOSE), ev.exit(0)])
        self.assertFalse((target / "payload" / "readme.txt").exists())

    def test_asked_again_for_a_second_run(self):
        # The last member of the first run was encrypted: the prompt comes
        # again, empty, and the stored password is replaced by the new one.
        folder, source, program, target = self.setup_case("again")
        script = self.prompt_script(program, folder, target).type(PASSWORD_EDIT, PASSWORD).click(OK)
        script.expect_box().press("OK").select(MAIN_TITLE).click(OVERWRITE_CHECK).click(UNZIP)
        script.expect_window().read(PASSWORD_EDIT).type(PASSWORD_EDIT, PASSWORD).click(OK)
        script.expect_box().press("OK").select(MAIN_TITLE).click(CLOSE).expect_exit()
        self.assertRun(self.play(script, folder), self.prompt_events(target) + [
            ev.typed(PASSWORD_EDIT, PASSWORD), ev.click(OK), count_box(PAYLOAD_FILES),
            ev.press("OK"), ev.select(MAIN_TITLE), ev.click(OVERWRITE_CHECK), ev.click(UNZIP),
            PROMPT_WINDOW, ev.control(PASSWORD_EDIT, "Edit", ""),
            ev.typed(PASSWORD_EDIT, PASSWORD), ev.click(OK), count_box(PAYLOAD_FILES),
            ev.press("OK"), ev.select(MAIN_TITLE), ev.click(CLOSE), ev.exit(0)])
        self.assertUnpacked(source, target / "payload")

    def test_cancel_leaves_the_meter_of_a_large_archive(self):
        folder = self.work_folder("large")
        source = make_payload(folder)
        (source / "large.bin").write_bytes(os.urandom(LARGE_MEMBER))
        secret = folder / "password.txt"
        secret.write_text(PASSWORD + "\n")
        program = build_sfx(folder / "test.exe", [source], "--password-file", secret,
                            "--level", "0")
        target = folder / "target"
        script = (self.prompt_script(program, folder, target).click(CANCEL).select(MAIN_TITLE)
                  .meter(METER).read(STATUS).click(CLOSE).expect_exit())
        run = self.play(script, folder)
        meter = next(event for event in run.events if event["event"] == "meter")
        self.assertEqual((meter["position"], meter["visible"]), (0, True))
        self.assertRun(run, self.prompt_events(target) + [
            ev.click(CANCEL), ev.select(MAIN_TITLE), meter,
            ev.control(STATUS, "Static", "", visible=False),
            ev.click(CLOSE), ev.exit(0)])

    def test_a_wrong_password(self):
        folder, source, program, target = self.setup_case("wrong")
        wrong = refused_password(program)
        script = (self.prompt_script(program, folder, target).type(PASSWORD_EDIT, wrong)
                  .key(PASSWORD_EDIT, "Enter").expect_box().press("OK").expect_exit())
        self.assertRun(self.play(script, folder), self.prompt_events(target) + [
            ev.typed(PASSWORD_EDIT, wrong), ev.key(PASSWORD_EDIT, "Enter"),
            stop_box(WRONG_PASSWORD), ev.press("OK"), ev.exit(0)])
