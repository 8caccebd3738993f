"""Builds self-extractors with fardel-sfx and has independent readers test them.

Usage: readers_test.py FARDEL_SFX WORK_FOLDER

Each built file (from a folder tree, and copied from an archive made by zip)
must pass "python3 -m zipfile -t", "unzip -t" and "7zz t", and Python's
zipfile must give back every file's bytes. The tree holds a file of several
compression chunks, one of them noise (stored blocks amid deflated parts),
built on one thread and on several. Exits with 1 at the first disagreement.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile


def fake_stub(path):
    # "MZ", the PE header offset 0x80 at 0x3C, "PE\0\0", and an empty
    # header record with its marker at 0x200.
    image = bytearray(0x400)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x80)
    image[0x80:0x84] = b"PE\0\0"
    image[0x200:0x208] = b"XQT\x01sfx\x02"
    with open(path, "wb") as f:
        f.write(image)


def make_tree(root):
    os.makedirs(os.path.join(root, "docs", "deep", "deeper"))
    os.makedirs(os.path.join(root, "empty folder"))
    with open(os.path.join(root, "readme.txt"), "w") as f:
        f.write("Read me first.\n" * 500)
    open(os.path.join(root, "docs", "empty.txt"), "w").close()
    rng = random.Random(1)
    with open(os.path.join(root, "docs", "deep", "noise.bin"), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(70000)))
    with open(os.path.join(root, "docs", "deep", "deeper", "table.csv"), "w") as f:
        for row in range(3000):
            f.write("%d,%d,%s\n" % (row, row * row, "x" * (row % 17)))
    # Text, with noise from the middle of the first 2 MiB chunk to the
    # middle of the third.
    text = b"".join(b"%d: the parts of one stream\n" % (row * 7919 % 100003) for row in range(200000))
    with open(os.path.join(root, "docs", "chunks.bin"), "wb") as f:
        f.write(text[:3 << 19] + rng.randbytes(3 << 20) + text[:2 << 20])


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (result.returncode, " ".join(command), result.stdout, result.stderr))
    return result.stdout


def check_built(built, root, parent):
    run([sys.executable, "-m", "zipfile", "-t", built])
    if shutil.which("unzip"):
        run(["unzip", "-tq", built])
    if shutil.which("7zz"):
        run(["7zz", "t", "-bd", built])
    with zipfile.ZipFile(built) as archive:
        names = archive.namelist()
        for dirpath, dirnames, filenames in os.walk(root):
            rel = os.path.relpath(dirpath, parent)
            if rel + "/" not in names:
                sys.exit("%s: folder %s/ missing" % (built, rel))
            for name in filenames:
                member = rel + "/" + name
                with open(os.path.join(dirpath, name), "rb") as f:
                    if archive.read(member) != f.read():
                        sys.exit("%s: %s differs" % (built, member))


def main():
    tool, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    stub = os.path.join(work, "stub.exe")
    fake_stub(stub)
    root = os.path.join(work, "payload")
    make_tree(root)

    for level, threads in (("0", "4"), ("6", "1"), ("12", "1"), ("12", "3")):
        built = os.path.join(work, "tree-%s-%s.exe" % (level, threads))
        run([tool, "build", "-q", "--stub", stub, "--level", level, "--threads", threads, "--folder", "C:\\Demo",
             "--message", "Unpack?", "--ask", "yes-no", "-o", built, root])
        check_built(built, root, work)

    plain = os.path.join(work, "plain.zip")
    subprocess.run(["zip", "-q", "-r", "-9", "-z", plain, "payload"], cwd=work, check=True,
                   input="an archive comment\n", text=True)
    copied = os.path.join(work, "copied.exe")
    run([tool, "build", "-q", "--stub", stub, "--crc-from-sections", "--zip", plain, "-o", copied])
    check_built(copied, root, work)
    print("built files pass the readers")


if __name__ == "__main__":
    main()
