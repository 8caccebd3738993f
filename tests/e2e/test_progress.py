"""Progress and cancelling during long runs of the real stub: a click on
Close or a key press while unpacking brings up "Abort unzip operation?"
(No goes on, Yes stops and leaves the partial file); the meter shows at
once for a large archive, by the timer for a slow small one, and not at
all for a run that ends first or is a third done when the timer fires;
and a picture of the meter at an overwrite question shows the bar filled
to its position with the caption drawn over it.
"""
import os
import struct

import events as ev
from dialog_case import CLOSE, FOLDER, METER, STATUS, UNZIP, DialogCase, count_box, plain_box
from png_image import pixel, png_pixels
from rig import windows_path
from sfx_files import build_sfx, read_layout
from stub_case import main_dialog
from stub_texts import ABORT_QUESTION, DEFAULT_TITLE, FILES_UNZIPPED, OVERWRITE, UNZIPPING

LONG_MEMBER = 16 * 1024 * 1024      # incompressible and stored: seconds under Wine
# Deflates to below the size that shows the meter at once, and takes the
# stub several seconds to reach a third of under Wine: the timer finds the
# run in its first third even when a busy machine delivers it late.
SLOW_ZEROS = 400 * 1024 * 1024
THIRD_ZEROS = 12 * 1024 * 1024
BUFFER = 2048                       # the stub counts progress in whole buffers
METER_AT_ONCE = 0x80000
LONG_WAIT_MS = 120000
TOTAL_SIZE_FIELD = 8 + 4 * 4   # after the marker, the CRC, ZipStart, TrailerStart, EndRecordOffset
ABORT_BOX = ev.box(DEFAULT_TITLE, ABORT_QUESTION, "question", ["Yes", "No"], default="No")


def zeros(path, size):
    """A file of `size` zero bytes (sparse on the host)."""
    with open(path, "wb") as file:
        file.truncate(size)
    return path


class ProgressTest(DialogCase):
    group = "progress"

    def one_member(self, case, size, *options, data=None):
        folder = self.work_folder(case)
        source = folder / "source"
        source.mkdir()
        member = source / "big.bin"
        if data is None:
            zeros(member, size)
        else:
            member.write_bytes(data)
        program = build_sfx(folder / "test.exe", [member], *options)
        return folder, member, program, folder / "target"

    def running(self, program, folder, target):
        """Starts a run without waiting for its end."""
        script = (self.dialog_script(program, folder, wait_ms=LONG_WAIT_MS)
                  .type(FOLDER, windows_path(target)).post_click(UNZIP))
        return script, [ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                        ev.click(UNZIP)]

    def test_the_abort_question(self):
        # how the user interrupts, answer, the run completes
        table = [("click", "No", True), ("click", "Yes", False), ("key", "Yes", False),
                 ("meter click", "Yes", False)]
        data = os.urandom(LONG_MEMBER)
        for how, answer, completes in table:
            with self.subTest(how=how, answer=answer):
                folder, member, program, target = self.one_member(
                    f"{how} {answer}", 0, "--level", "0", data=data)
                script, events = self.running(program, folder, target)
                script.wait_visible(METER)
                events.append(ev.control(METER, "Meter", ""))
                if how in ("click", "meter click"):
                    clicked = CLOSE if how == "click" else METER
                    script.mouse_click(clicked)
                    events.append(ev.mouse_click(clicked))
                else:
                    script.key(FOLDER, "Space")
                    events.append(ev.key(FOLDER, "Space"))
                script.expect_box().press(answer)
                events += [ABORT_BOX, ev.press(answer)]
                if completes:
                    script.expect_box().press("OK").click(CLOSE)
                    events += [count_box(1), ev.press("OK"), ev.click(CLOSE)]
                script.expect_exit()
                self.assertRun(self.play(script, folder), events + [ev.exit(0)])
                written = (target / "big.bin").read_bytes()
                if completes:
                    self.assertEqual(written, data)
                else:
                    self.assertTrue(0 < len(written) < len(data), len(written))
                    self.assertEqual(written, data[:len(written)])

    def test_the_meter_at_the_first_question(self):
        # first member's size, it is stored, the meter shows at once
        table = [(METER_AT_ONCE + 4096, True), (4096, False)]
        for size, at_once in table:
            with self.subTest(size=size):
                folder = self.work_folder(f"first {size}")
                source = folder / "source"
                source.mkdir()
                (source / "a.bin").write_bytes(os.urandom(size))
                program = build_sfx(folder / "test.exe", [source / "a.bin"], "--level", "0")
                self.assertEqual(read_layout(program).end_record >= METER_AT_ONCE, at_once)
                target = folder / "target"
                target.mkdir()
                (target / "a.bin").write_bytes(b"old")
                done = FILES_UNZIPPED.format(1)
                script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                          .click(UNZIP).expect_box().read(METER).read(STATUS).press("Yes")
                          .expect_box().press("OK").read(STATUS).click(CLOSE).expect_exit())
                self.assertRun(self.play(script, folder), [
                    ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)),
                    ev.click(UNZIP),
                    plain_box(OVERWRITE.format(windows_path(target / "a.bin")),
                              ["Yes", "No", "Cancel"]),
                    ev.control(METER, "Meter", "", visible=at_once),
                    ev.control(STATUS, "Static", "", visible=not at_once),
                    ev.press("Yes"), count_box(1), ev.press("OK"),
                    # Once the meter has shown, the status line stays hidden.
                    ev.control(STATUS, "Static", done, visible=not at_once),
                    ev.click(CLOSE), ev.exit(0)])

    def test_the_timer_shows_the_meter_for_a_slow_run(self):
        folder, member, program, target = self.one_member("slow", SLOW_ZEROS)
        self.assertLess(read_layout(program).end_record, METER_AT_ONCE)
        script, events = self.running(program, folder, target)
        script.wait_visible(METER).read(STATUS).mouse_click(CLOSE).expect_box().press("Yes")
        script.expect_exit()
        self.assertRun(self.play(script, folder), events + [
            ev.control(METER, "Meter", ""),
            ev.control(STATUS, "Static", UNZIPPING.format("big.bin"), visible=False),
            ev.mouse_click(CLOSE), ABORT_BOX, ev.press("Yes"), ev.exit(0)])

    def test_no_meter_when_a_third_is_done_at_the_timer(self):
        # The header's TotalSize is cut to three buffers (the file is built
        # without the envelope check), so a third is done after the first
        # buffer: the timer, firing during the long run, leaves the meter off.
        folder, member, program, target = self.one_member("third", THIRD_ZEROS, "--no-crc")
        header = read_layout(program).header_offset
        with open(program, "r+b") as file:
            file.seek(header + TOTAL_SIZE_FIELD)
            file.write(struct.pack("<I", 3 * BUFFER))
        done = FILES_UNZIPPED.format(1)
        script, events = self.running(program, folder, target)
        script.wait_text(STATUS, UNZIPPING.format("big.bin")).expect_box().read(METER)
        script.read(STATUS).press("OK").click(CLOSE).expect_exit()
        self.assertRun(self.play(script, folder), events + [
            ev.control(STATUS, "Static", UNZIPPING.format("big.bin")),
            count_box(1), ev.control(METER, "Meter", "", visible=False),
            ev.control(STATUS, "Static", done), ev.press("OK"), ev.click(CLOSE), ev.exit(0)])
        self.assertEqual((target / "big.bin").stat().st_size, THIRD_ZEROS)

    def test_the_picture_of_the_meter(self):
        folder = self.work_folder("picture")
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
        picture = folder / "meter-question.png"
        script = (self.dialog_script(program, folder).type(FOLDER, windows_path(target))
                  .click(UNZIP).expect_box().meter(METER).screenshot(picture).press("Yes")
                  .expect_box().press("OK").click(CLOSE).expect_exit())
        run = self.play(script, folder)
        meter = next(event for event in run.events if event["event"] == "meter")
        # At the question the meter counts a.bin's whole buffers.
        position = (sizes["a.bin"] // BUFFER * BUFFER) * 100 // sum(sizes.values())
        self.assertEqual((meter["range"], meter["position"], meter["visible"]),
                         (100, position, True))
        self.assertRun(run, [
            ev.start(), main_dialog(), ev.typed(FOLDER, windows_path(target)), ev.click(UNZIP),
            plain_box(OVERWRITE.format(windows_path(target / "b.bin")), ["Yes", "No", "Cancel"]),
            meter, ev.screenshot(1024, 768), ev.press("Yes"), count_box(2), ev.press("OK"),
            ev.click(CLOSE), ev.exit(0)])
        self.assertMeterPicture(picture, meter)

    def assertMeterPicture(self, picture, meter):
        """The bar is filled from the left to position / range of the width,
        within a pixel, in a colour of its own, and the caption is drawn
        across the middle in the other part's colour."""
        _, _, rows = png_pixels(picture)
        left, top, width, height = (meter[key] for key in ("left", "top", "width", "height"))
        filled_colour = pixel(rows, left, top)
        empty_colour = pixel(rows, left + width - 1, top)
        self.assertNotEqual(filled_colour, empty_colour)
        edge = next((x for x in range(width) if pixel(rows, left + x, top) != filled_colour),
                    width)
        expected = meter["position"] * width // meter["range"]
        self.assertLessEqual(abs(edge - expected), 1, f"filled {edge} of {width}")
        self.assertTrue(all(pixel(rows, left + x, top) == empty_colour
                            for x in range(edge, width)))
        # Caption pixels: any that differ from their part's background.
        columns = [x for x in range(width) for y in range(height)
                   if pixel(rows, left + x, top + y) !=
                   (filled_colour if x < edge else empty_colour)]
        self.assertTrue(columns, "no caption drawn")
        centre = (min(columns) + max(columns)) / 2
        self.assertLessEqual(abs(centre - width / 2), 3, f"caption centred at {centre}")
        inverted = [x for x in range(edge) for y in range(height)
                    if pixel(rows, left + x, top + y) == empty_colour]
        self.assertTrue(inverted, "no caption in the filled part's inverted colours")
