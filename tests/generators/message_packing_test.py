"""Reading, checking and packing of the message table and dialog templates."""

import os
import subprocess
import sys
import tempfile
import unittest
import zlib

import dialog_template
import gen_messages
from source_lines import SourceError, split_line

SOURCE_DIR = os.environ.get("FARDEL_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
MESSAGES = os.path.join(SOURCE_DIR, "startup", "messages.txt")
DIALOGS = os.path.join(SOURCE_DIR, "startup", "dialogs.txt")
GENERATOR = os.path.join(SOURCE_DIR, "cmake", "generators", "gen_messages.py")


def write_temp(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="ascii") as out:
        out.write(text)
    return path


def run_generator(messages, dialogs, folder):
    header = os.path.join(folder, "message_data.h")
    source = os.path.join(folder, "message_data.cpp")
    result = subprocess.run(
        [sys.executable, "-B", GENERATOR, "--messages", messages, "--dialogs", dialogs,
         "--header", header, "--source", source],
        capture_output=True, text=True)
    return result, header


class QuotedTexts(unittest.TestCase):
    def test_escapes_and_comments(self):
        cases = [
            (r'1 "a\nb"', ["1", "a\nb"]),
            (r'"say \"hi\"" # note', ['say "hi"']),
            (r'"\\TEMP"', ["\\TEMP"]),
            (r'"#" x', ["#", "x"]),
            (r'"\x41B"', ["AB"]),
            ("   # only a comment", []),
        ]
        for line, tokens in cases:
            with self.subTest(line=line):
                self.assertEqual(split_line(line, "t"), tokens)

    def test_malformed_texts_are_refused(self):
        for line, message in [('"open', "not closed"), (r'"a\q"', "unknown escape \\q")]:
            with self.subTest(line=line):
                with self.assertRaises(SourceError) as raised:
                    split_line(line, "here")
                self.assertIn(message, str(raised.exception))


class MessageSource(unittest.TestCase):
    def test_the_real_table_has_51_texts_filling_3583_bytes(self):
        texts = gen_messages.read_messages(MESSAGES)
        self.assertEqual(len(texts), 51)
        self.assertEqual(sum(len(t) + 1 for t in texts), 3583)
        self.assertEqual(texts[17], "\\TEMP")
        self.assertEqual(texts[50], "this self-extractor file")

    def test_numbering_errors_are_refused(self):
        full = "".join(f'{n} "t{n}"\n' for n in range(51))
        cases = [
            ("missing", "".join(f'{n} "t"\n' for n in range(50)), "numbered 0 to 50"),
            ("twice", full + '7 "again"\n', "entry 7 given twice"),
            ("bare word", full.replace('3 "t3"', "3 t3"), "expected a quoted text"),
            ("early continuation", '  "x"\n' + full, "continuation before"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for name, text, message in cases:
                with self.subTest(name):
                    path = write_temp(folder, "m.txt", text)
                    with self.assertRaises(SourceError) as raised:
                        gen_messages.read_messages(path)
                    self.assertIn(message, str(raised.exception))

    def test_pieces_of_an_entry_are_joined(self):
        text = '0 "one "\n  "two"  # comment\n' + "".join(f'{n} "t"\n' for n in range(1, 51))
        with tempfile.TemporaryDirectory() as folder:
            texts = gen_messages.read_messages(write_temp(folder, "m.txt", text))
        self.assertEqual(texts[0], "one two")


class DialogLayout(unittest.TestCase):
    def dialog(self, title, controls):
        return {"style": 0x90C800C4, "rect": (1, 2, 3, 4), "title": title,
                "font": (8, "F"), "controls": controls}

    def test_exact_bytes(self):
        button = {"id": 7, "class": "BUTTON", "style": 0x50010000, "rect": (5, 6, 7, 8), "text": "A"}
        named = {"id": 9, "class": dialog_template.Quoted("m"), "style": 0x50800000,
                 "rect": (1, 1, 1, 1), "text": ""}
        header = bytes.fromhex("C400C890 00000000 0100 0100 0200 0300 0400 0000 0000")
        cases = [
            # title "T": the header ends on a 4-byte boundary, no padding
            ("T", [button],
             header + bytes.fromhex("54000000 0800 46000000")
             + bytes.fromhex("00000150 00000000 0500 0600 0700 0800 0700 FFFF8000 41000000 0000")
             + bytes(8)),
            # empty title: two bytes of padding before the control; a class name
            ("", [named],
             header + bytes.fromhex("0000 0800 46000000") + bytes(2)
             + bytes.fromhex("00008050 00000000 0100 0100 0100 0100 0900 6D000000 0000 0000")
             + bytes(8)),
        ]
        for title, controls, expected in cases:
            with self.subTest(title=title):
                built = dialog_template.build_template(self.dialog(title, controls))
                self.assertEqual(built.hex(" "), expected.hex(" "))

    def test_real_templates_have_their_fixed_sizes(self):
        dialogs = dialog_template.read_dialogs(DIALOGS)
        self.assertEqual(len(dialog_template.build_template(dialogs["main"])), 650)
        self.assertEqual(len(dialog_template.build_template(dialogs["password"])), 414)
        self.assertEqual([c["id"] for c in dialogs["password"]["controls"]], [401, 402, 1, 2])
        self.assertEqual(len(dialogs["main"]["controls"]), 14)

    def test_non_ascii_text_is_refused(self):
        control = {"id": 1, "class": "STATIC", "style": 0, "rect": (0, 0, 0, 0), "text": "\xe9"}
        with self.assertRaises(SourceError):
            dialog_template.build_template(self.dialog("", [control]))


class Encoding(unittest.TestCase):
    def test_every_forbidden_pattern_is_found(self):
        for name, pattern in gen_messages.FORBIDDEN.items():
            with self.subTest(name):
                self.assertEqual(gen_messages.forbidden_in(b"ab" + pattern + b"cd"), [name])
        self.assertEqual(gen_messages.forbidden_in(b"PK\x03 PK\x05"), [])

    def sample(self):
        with open(MESSAGES, "rb") as source:
            return source.read()

    def with_forbidden(self, name, pattern, action):
        saved = dict(gen_messages.FORBIDDEN)
        gen_messages.FORBIDDEN[name] = pattern
        try:
            return action()
        finally:
            gen_messages.FORBIDDEN.clear()
            gen_messages.FORBIDDEN.update(saved)

    def test_the_shortest_clean_encoding_is_kept(self):
        data = self.sample()
        streams = gen_messages.candidate_streams(data)
        self.assertGreater(len(streams), 1)
        self.assertEqual([len(s) for s in streams], sorted(len(s) for s in streams))
        self.assertEqual(gen_messages.encode_clean(data), streams[0])

    def test_an_unlucky_encoding_is_passed_over(self):
        data = self.sample()
        best = gen_messages.candidate_streams(data)[0]
        middle = len(best) // 2
        pattern = best[middle:middle + 6]
        stream = self.with_forbidden("test pattern", pattern,
                                     lambda: gen_messages.encode_clean(data))
        self.assertNotIn(pattern, stream)
        self.assertGreaterEqual(len(stream), len(best))
        self.assertEqual(zlib.decompress(stream, -15), data)


class GeneratorRun(unittest.TestCase):
    def test_real_sources_give_the_fixed_figures(self):
        with tempfile.TemporaryDirectory() as folder:
            result, header = run_generator(MESSAGES, DIALOGS, folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(header) as generated:
                text = generated.read()
        for line in ["MessageTextsSize = 3583;", "MainTemplateSize = 650;",
                     "PasswordTemplateOffset = 4233;", "PasswordTemplateSize = 414;",
                     "MessageBlockUnpackedSize = 4647;",
                     "MessageOffsetCount = 52;"]:
            self.assertIn(line, text)

    def test_a_text_of_another_length_fails_the_build(self):
        with open(MESSAGES) as source:
            text = source.read()
        changed = text.replace('"Setup"', '"Setup!"', 1)
        self.assertNotEqual(changed, text)
        with tempfile.TemporaryDirectory() as folder:
            result, _ = run_generator(write_temp(folder, "m.txt", changed), DIALOGS, folder)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("texts 0..50 take 3584 bytes; they must take exactly 3583", result.stderr)


if __name__ == "__main__":
    unittest.main()
