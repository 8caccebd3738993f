#!/usr/bin/env python3
"""Makes the unpacking inputs of the benchmark, deterministically: one
large file of mixed compressible data (prose, program text, record-like
binary, runs of zeros and incompressible stretches, interleaved in blocks),
a tree of small files in nested folders, a folder of one tiny file (for
the start-up and exit time of the programs, and a test of one member),
one file of random bytes as large as the mixed one (stored, not deflated,
by every builder), a folder of 65,534 members, the most a ZIP file
without ZIP64 holds: 255 folders of tiny files, a deep tree: 10,000
small files at the ends of folder paths 12 levels deep, and for building
one huge file, the large one over and over (its copies lie far beyond
the deflate window of any builder).

Usage: make_inputs.py OUT_DIR [LARGE_MEGABYTES] [SMALL_FILES] [HUGE_MEGABYTES]
Writes OUT_DIR/large/mixed.bin, OUT_DIR/tree/..., OUT_DIR/tiny/tiny.txt,
OUT_DIR/random/random.bin, OUT_DIR/members/..., OUT_DIR/deep/... and
OUT_DIR/huge/mixed.bin; an existing complete set is left as it is.
"""
import os
import random
import struct
import sys

MEGABYTE = 1000000
BLOCK = 256 * 1024
SEED = 20240229
SYLLABLES = ["ka", "to", "ren", "mi", "sa", "lo", "ve", "dra", "qu",
             "an", "el", "is", "or", "um", "th", "st", "ing", "er"]
TOKENS = ["if (", "return ", "count", "++i", " = ", "->next", "buffer[", "];",
          ") {", "}", "for (", "static ", "const ", "table", "bits", " + ",
          "// the ", "window", "length", "\n    ", "\n", "\n  "]


def vocabulary(rng, count):
    return ["".join(rng.choices(SYLLABLES, k=rng.randint(1, 4))) for _ in range(count)]


def prose(rng, words, size):
    weights = [1.0 / (rank + 1) for rank in range(len(words))]
    text = " ".join(rng.choices(words, weights=weights, k=size // 5 + 1))
    return text.encode()[:size]


def program_text(rng, size):
    return "".join(rng.choices(TOKENS, k=size // 4 + 1)).encode()[:size]


def records(rng, size):
    out = bytearray()
    address = 0x401000
    while len(out) < size:
        address += 4 * rng.randrange(16)
        out += struct.pack("<IIIH", address, rng.randrange(32), 0x8B55EC83 ^ rng.getrandbits(8),
                           rng.randrange(1000))
    return bytes(out[:size])


def block_of_kind(rng, words, kind, size):
    if kind == 0:
        return prose(rng, words, size)
    if kind == 1:
        return program_text(rng, size)
    if kind == 2:
        return records(rng, size)
    if kind == 3:
        return bytes(size // 2) + prose(rng, words, size - size // 2)
    return rng.randbytes(size)


# Prose, program text, records, half zeros, noise: weights of the mix.
KIND_WEIGHTS = [4, 3, 2, 1, 1]


def make_large(path, megabytes):
    rng = random.Random(SEED)
    words = vocabulary(rng, 3000)
    total = megabytes * MEGABYTE
    with open(path + ".part", "wb") as out:
        written = 0
        while written < total:
            kind = rng.choices(range(len(KIND_WEIGHTS)), weights=KIND_WEIGHTS)[0]
            size = min(BLOCK, total - written)
            out.write(block_of_kind(rng, words, kind, size))
            written += size
    os.replace(path + ".part", path)


def make_tree(root, count):
    rng = random.Random(SEED + 1)
    words = vocabulary(rng, 800)
    for index in range(count):
        folder = os.path.join(root, "d%02d" % (index % 40), "s%d" % (index % 7))
        os.makedirs(folder, exist_ok=True)
        size = int(rng.lognormvariate(8.0, 1.0)) + 16   # median about 3 KB
        kind = rng.choices(range(len(KIND_WEIGHTS)), weights=KIND_WEIGHTS)[0]
        with open(os.path.join(folder, "f%04d.dat" % index), "wb") as out:
            out.write(block_of_kind(rng, words, kind, size))
    with open(root + ".complete", "w") as mark:
        mark.write("%d\n" % count)


def make_random(path, megabytes):
    rng = random.Random(SEED + 2)
    total = megabytes * MEGABYTE
    with open(path + ".part", "wb") as out:
        for written in range(0, total, BLOCK):
            out.write(rng.randbytes(min(BLOCK, total - written)))
    os.replace(path + ".part", path)


# The members folder itself, its folders and its files: 65,534 members.
MEMBER_COUNT = 65534
MEMBER_FOLDERS = 255


def make_members(root):
    for index in range(MEMBER_FOLDERS):
        os.makedirs(os.path.join(root, "d%03d" % index), exist_ok=True)
    for index in range(MEMBER_COUNT - 1 - MEMBER_FOLDERS):
        path = os.path.join(root, "d%03d" % (index % MEMBER_FOLDERS), "m%05d.txt" % index)
        with open(path, "w") as out:
            out.write("%d\n" % index)
    with open(root + ".complete", "w") as mark:
        mark.write("%d\n" % MEMBER_COUNT)


# The deep tree: each file's folder path has DEEP_LEVELS levels, named by
# the level's number and one bit of the file's leaf folder, so that the
# folders branch in two at each of the lower levels; DEEP_LEAF_FOLDERS
# folders at the ends hold the files.
DEEP_FILES = 10000
DEEP_LEVELS = 12
DEEP_LEAF_FOLDERS = 512


def make_deep(root):
    rng = random.Random(SEED + 3)
    words = vocabulary(rng, 800)
    for index in range(DEEP_FILES):
        leaf = index % DEEP_LEAF_FOLDERS
        levels = ["n%02d%s" % (level + 1, "ab"[(leaf >> level) & 1]) for level in range(DEEP_LEVELS)]
        folder = os.path.join(root, *levels)
        os.makedirs(folder, exist_ok=True)
        size = int(rng.lognormvariate(8.0, 1.0)) + 16   # as the tree's files
        kind = rng.choices(range(len(KIND_WEIGHTS)), weights=KIND_WEIGHTS)[0]
        with open(os.path.join(folder, "f%05d.dat" % index), "wb") as out:
            out.write(block_of_kind(rng, words, kind, size))
    with open(root + ".complete", "w") as mark:
        mark.write("%d\n" % DEEP_FILES)


def make_huge(path, large, megabytes):
    total = megabytes * MEGABYTE
    with open(path + ".part", "wb") as out, open(large, "rb") as source:
        written = 0
        while written < total:
            source.seek(0)
            piece = source.read(total - written)
            out.write(piece)
            written += len(piece)
    os.replace(path + ".part", path)


def main():
    out_dir = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 128
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 1500
    huge_megabytes = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    large_dir = os.path.join(out_dir, "large")
    os.makedirs(large_dir, exist_ok=True)
    large = os.path.join(large_dir, "mixed.bin")
    if not os.path.exists(large) or os.path.getsize(large) != megabytes * MEGABYTE:
        make_large(large, megabytes)
    huge = os.path.join(out_dir, "huge", "mixed.bin")
    os.makedirs(os.path.dirname(huge), exist_ok=True)
    if not os.path.exists(huge) or os.path.getsize(huge) != huge_megabytes * MEGABYTE:
        make_huge(huge, large, huge_megabytes)
    tree = os.path.join(out_dir, "tree")
    if not os.path.exists(tree + ".complete"):
        make_tree(tree, files)
    noise = os.path.join(out_dir, "random", "random.bin")
    os.makedirs(os.path.dirname(noise), exist_ok=True)
    if not os.path.exists(noise) or os.path.getsize(noise) != megabytes * MEGABYTE:
        make_random(noise, megabytes)
    members = os.path.join(out_dir, "members")
    if not os.path.exists(members + ".complete"):
        make_members(members)
    deep = os.path.join(out_dir, "deep")
    if not os.path.exists(deep + ".complete"):
        make_deep(deep)
    tiny = os.path.join(out_dir, "tiny", "tiny.txt")
    if not os.path.exists(tiny):
        os.makedirs(os.path.dirname(tiny), exist_ok=True)
        with open(tiny, "w") as out:
            out.write("tiny\n")


if __name__ == "__main__":
    main()
