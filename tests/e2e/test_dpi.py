"""The real stub's windows at 96 and at 144 DPI (Wine's LogPixels, which
this Wine reads from HKEY_CURRENT_USER\\Control Panel\\Desktop; each case
sets it for its 144 DPI run and removes it again, the rig's default being
96): the main dialog, the meter in the middle of a run, the overwrite
question's message box and the password prompt. Each is unclipped at both
settings: every visible control lies inside its window's client area,
its text needs no more room than the control has (the driver's layout
records, measured in the window's font at the screen's DPI), a button's
text in the picture keeps clear of its border, and a static's text ends
before the static's edges; the meter's bar is drawn to its position. The
DPI-aware stub's dialogs grow with the setting. The pictures stay in each
case's folder, named after the window and the DPI.
"""
import os
from collections import Counter

import events as ev
import test_progress
from dialog_case import (CLOSE, FOLDER, METER, OK, PASSWORD_EDIT, PAYLOAD_FILES, UNZIP, DialogCase,
                         count_box, make_payload, plain_box)
from png_image import pixel, png_pixels
from rig import run_in_rig, windows_path
from sfx_files import build_sfx
from stub_case import main_dialog
from stub_texts import OVERWRITE, PASSWORD_TITLE

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
DPI_VALUE = "LogPixels"
DEFAULT_DPI = 96
SETTINGS = (96, 144)
REG_SECONDS = 60
DIALOG_FONT = "8 MS Sans Serif"   # the stub's dialog templates (startup/dialogs.txt)
PASSWORD = "Open Sesame 42"
# At 96 DPI: the margin a push button's text needs on each side, and what
# a check box takes before its text (the box and the gap); both grow with
# the DPI. What a button's text must keep clear of in the picture: the
# border (a default button's frame and edge) and the focus rectangle
# inside it, 4 pixels at any DPI.
BUTTON_MARGIN = 2
CHECK_BOX_ROOM = 16
BUTTON_BORDER = 4
# A text pixel differs from its control's background (the colour most of
# the control has) by more than this, in red, green and blue together.
INK_DIFFERENCE = 60
# The 144 DPI dialog's client area against the 96 DPI one's: the dialog
# units follow the font, whose pixel size is not quite 1.5 times as large.
LEAST_GROWTH = 1.3


def scaled(pixels, dpi):
    return -(-pixels * dpi // DEFAULT_DPI)


def overlaps(control, window):
    """A control's place and a window's outer rectangle overlap."""
    return not (control["left"] + control["width"] <= window["outer-left"] or
                window["outer-left"] + window["outer-width"] <= control["left"] or
                control["top"] + control["height"] <= window["outer-top"] or
                window["outer-top"] + window["outer-height"] <= control["top"])


class DpiTest(DialogCase):
    group = "dpi"

    def set_dpi(self, folder, dpi):
        """LogPixels for the programs started next: the value is removed
        for 96 DPI and, at the case's end, in any case."""
        def remove():
            run_in_rig("wine", "reg", "delete", DESKTOP_KEY, "/v", DPI_VALUE, "/f",
                       timeout=REG_SECONDS, log=folder / "dpi-removed.log")
        self.addCleanup(remove)
        if dpi == DEFAULT_DPI:
            remove()
            return
        code = run_in_rig("wine", "reg", "add", DESKTOP_KEY, "/v", DPI_VALUE, "/t", "REG_DWORD",
                          "/d", str(dpi), "/f", timeout=REG_SECONDS, log=folder / "dpi-set.log")
        self.assertEqual(code, 0)

    def layouts(self, run):
        """Each layout record with the records of its controls after it."""
        found = []
        for event in run.events:
            if event["event"] == "layout":
                found.append((event, []))
            elif event["event"] == "placed":
                found[-1][1].append(event)
        return found

    def assertRunWithLayouts(self, run, expected):
        """The transcript without its layout records is `expected`, and
        the driver saw every step go as the script said."""
        events = [event for event in run.events if event["event"] not in ("layout", "placed")]
        self.assertEqual(events, expected, run.output)
        self.assertEqual(run.exit_code, 0, run.output)

    def assertUnclipped(self, window, controls, picture, dpi, covered_by=None):
        """Every visible control inside the client area, with room for its
        text, and in the picture its text clear of its edges (not looked
        for in a control that the window covered_by, on top, overlaps)."""
        self.assertEqual(window["dpi"], dpi)
        _, _, rows = png_pixels(picture)
        right, bottom = window["left"] + window["width"], window["top"] + window["height"]
        for control in controls:
            if not control["visible"]:
                continue
            where = f"{control['class']} {control['id']} {control['text']!r} at {dpi} DPI"
            with self.subTest(control=where):
                self.assertGreaterEqual(control["left"], window["left"])
                self.assertGreaterEqual(control["top"], window["top"])
                self.assertLessEqual(control["left"] + control["width"], right)
                self.assertLessEqual(control["top"] + control["height"], bottom)
                if not control["text"] or control["class"] == "Edit":
                    continue
                self.assertLessEqual(control["text-height"], control["height"])
                room = control["width"]
                check_box = control["class"] == "Button" and control["height"] < scaled(20, dpi)
                if control["class"] == "Button":
                    room -= scaled(CHECK_BOX_ROOM, dpi) if check_box else 2 * scaled(BUTTON_MARGIN, dpi)
                self.assertLessEqual(control["text-width"], room)
                if covered_by is not None and overlaps(control, covered_by):
                    continue
                if control["class"] == "Static":
                    self.assertStaticText(rows, control)
                elif not check_box:
                    self.assertButtonText(rows, control)

    def ink_box(self, rows, left, top, width, height):
        """(left, top, right, bottom) of the pixels of a region that differ
        from its background; None when there are none."""
        colours = Counter(pixel(rows, x, y) for y in range(top, top + height)
                          for x in range(left, left + width))
        background = colours.most_common(1)[0][0]
        xs, ys = [], []
        for y in range(top, top + height):
            for x in range(left, left + width):
                colour = pixel(rows, x, y)
                if sum(abs(a - b) for a, b in zip(colour, background)) > INK_DIFFERENCE:
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def assertButtonText(self, rows, control):
        """Inside the button's border and focus rectangle, the text has a
        pixel of the face's colour all round it, so it touches them nowhere."""
        inset = BUTTON_BORDER
        left, top = control["left"] + inset, control["top"] + inset
        width, height = control["width"] - 2 * inset, control["height"] - 2 * inset
        box = self.ink_box(rows, left, top, width, height)
        self.assertIsNotNone(box, "no text drawn")
        self.assertGreater(box[0], left)
        self.assertGreater(box[1], top)
        self.assertLess(box[2], left + width - 1)
        self.assertLess(box[3], top + height - 1)

    def assertStaticText(self, rows, control):
        """The text is drawn and ends before the static's right edge,
        where a text too wide would be cut off. (At the bottom a line may
        reach the last row: an underscore does in a box sized to its text.)"""
        box = self.ink_box(rows, control["left"], control["top"], control["width"],
                           control["height"])
        self.assertIsNotNone(box, "no text drawn")
        self.assertLess(box[2], control["left"] + control["width"] - 1)

    def test_the_main_dialog(self):
        sizes = {}
        for dpi in SETTINGS:
            with self.subTest(dpi=dpi):
                folder = self.work_folder(f"main {dpi}")
                self.set_dpi(folder, dpi)
                program = self.build(folder)
                picture = folder / f"main-dialog-{dpi}.png"
                script = (self.dialog_script(program, folder).layout(DIALOG_FONT)
                          .screenshot(picture).click(CLOSE).expect_exit())
                run = self.play(script, folder)
                self.assertRunWithLayouts(run, [ev.start(), main_dialog(), ev.screenshot(1024, 768),
                                                ev.click(CLOSE), ev.exit(0)])
                [(window, controls)] = self.layouts(run)
                self.assertUnclipped(window, controls, picture, dpi)
                sizes[dpi] = (window["width"], window["height"])
        self.assertGreater(sizes[144][0], LEAST_GROWTH * sizes[96][0], sizes)
        self.assertGreater(sizes[144][1], LEAST_GROWTH * sizes[96][1], sizes)

    def test_the_meter_and_a_message_box_mid_run(self):
        for dpi in SETTINGS:
            with self.subTest(dpi=dpi):
                folder = self.work_folder(f"meter {dpi}")
                self.set_dpi(folder, dpi)
                source = folder / "source"
                source.mkdir()
                sizes = {"a.bin": 600 * 1024 + 100, "b.bin": 400 * 1024}
                for name, size in sizes.items():
                    (source / name).write_bytes(os.urandom(size))
                program = build_sfx(folder / "test.exe", [source / "a.bin", source / "b.bin"],
                                    "--level", "0")
                target = folder / "target"
                target.mkdir()
                (target / "b.bin").write_bytes(b"old")
                picture = folder / f"meter-question-{dpi}.png"
                script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                          .click(UNZIP).expect_box().meter(METER).layout(DIALOG_FONT)
                          .layout("box").screenshot(picture).press("Yes")
                          .expect_box().press("OK").click(CLOSE).expect_exit())
                run = self.play(script, folder)
                meter = next(event for event in run.events if event["event"] == "meter")
                self.assertRunWithLayouts(run, [
                    ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                    ev.click(UNZIP),
                    plain_box(OVERWRITE.format(windows_path(target / "b.bin")),
                              ["Yes", "No", "Cancel"]),
                    meter, ev.screenshot(1024, 768), ev.press("Yes"), count_box(2),
                    ev.press("OK"), ev.click(CLOSE), ev.exit(0)])
                (dialog, dialog_controls), (box, box_controls) = self.layouts(run)
                self.assertUnclipped(box, box_controls, picture, dpi)
                # At the question the meter counts a.bin's whole buffers.
                position = (sizes["a.bin"] // test_progress.BUFFER * test_progress.BUFFER *
                            100 // sum(sizes.values()))
                self.assertEqual((meter["range"], meter["position"], meter["visible"]),
                                 (100, position, True))
                self.assertUnclipped(dialog, dialog_controls, picture, dpi, covered_by=box)
                self.assertFalse(overlaps(meter, box), "the box covers the meter")
                test_progress.ProgressTest.assertMeterPicture(self, picture, meter)
                self.assertEqual((target / "b.bin").stat().st_size, sizes["b.bin"])

    def test_the_password_dialog(self):
        for dpi in SETTINGS:
            with self.subTest(dpi=dpi):
                folder = self.work_folder(f"password {dpi}")
                self.set_dpi(folder, dpi)
                source = make_payload(folder)
                secret = folder / "password.txt"
                secret.write_text(PASSWORD + "\n")
                program = build_sfx(folder / "test.exe", [source], "--password-file", secret)
                target = folder / "target"
                picture = folder / f"password-dialog-{dpi}.png"
                script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                          .click(UNZIP).expect_window().layout(DIALOG_FONT).screenshot(picture)
                          .type(PASSWORD_EDIT, PASSWORD).click(OK).expect_box().press("OK")
                          .select(main_dialog()["title"]).click(CLOSE).expect_exit())
                run = self.play(script, folder)
                self.assertRunWithLayouts(run, [
                    ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                    ev.click(UNZIP), ev.window("#32770", PASSWORD_TITLE),
                    ev.screenshot(1024, 768), ev.typed(PASSWORD_EDIT, PASSWORD), ev.click(OK),
                    count_box(PAYLOAD_FILES), ev.press("OK"), ev.select(main_dialog()["title"]),
                    ev.click(CLOSE), ev.exit(0)])
                [(window, controls)] = self.layouts(run)
                self.assertUnclipped(window, controls, picture, dpi)
                self.assertUnpacked(source, target / "payload")
