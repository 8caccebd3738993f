"""Builds the stub's icon and the resource script that carries it.

The stub's icon is one 32 x 32 image in 16 colours (a tied parcel, drawn
below one character per pixel), written as an .ico file, and an .rc script
that names it as icon 1, the one the shell shows for the program. Beside
the manifest (gen_manifest.py) it is the stub's only resource: everything
else the stub shows is built at run time, so this is kept to a single
small image; it adds to every self-extracting file.
"""

import struct

from resource_script import write_resource

PICTURE = """\
................................
................................
................................
..........RR......RR............
.........RrrR....RrrR...........
.........RrrrR..RrrrR...........
.........kRrrrRRrrrRkkkkkkkkk...
........kTTRrrrrrrRTTTTTTTTSk...
.......kTTTTRRrrRRTTTTTTTTSSk...
......ksssssssRRsssssssssdSSk...
.....kssssssRrRRrRssssssSdSSk...
....kTTTTTTRrRssRrRTTTTSSdSSk...
...kTTTTTTRrRssTRrRTTTSSSdSSk...
..kFFFFFFFssFRRFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSSk...
..kFFFFFFFssFFFFFFFFFSSSSdSk....
..kFFFFFFFssFFFFFFFFFSSSSdk.....
..kFFFFFFFssFFFFFFFFFSSSSk......
..kFFFFFFFssFFFFFFFFFSSSk.......
..kFFFFFFFssFFFFFFFFFSSk........
..kFFFFFFFssFFFFFFFFFSk.........
..kkkkkkkkkkkkkkkkkkkk..........
................................
................................
................................
"""

SIZE = 32
TRANSPARENT = "."
# Palette index and colour (red, green, blue) of each picture character.
# Index 0 is black: with its mask bit set, a pixel leaves the screen as is.
COLOURS = {
    ".": (0, (0, 0, 0)),
    "k": (0, (0, 0, 0)),              # outline
    "T": (1, (222, 184, 135)),        # top of the parcel, in the light
    "F": (2, (196, 146, 90)),         # front
    "S": (3, (140, 98, 56)),          # side, in the shade
    "s": (4, (250, 240, 200)),        # string
    "d": (5, (200, 180, 140)),        # string in the shade
    "r": (6, (220, 30, 30)),          # bow
    "R": (7, (130, 0, 0)),            # bow, edges
}
PALETTE_SIZE = 16
BITS_PER_PIXEL = 4
BITMAPINFOHEADER_SIZE = 40
ICONDIR_SIZE = 6
ICONDIRENTRY_SIZE = 16
ICON_RESOURCE_ID = 1


def picture_rows():
    rows = PICTURE.splitlines()
    assert len(rows) == SIZE and all(len(r) == SIZE for r in rows), "the picture is 32 x 32"
    assert all(c in COLOURS for r in rows for c in r), "unknown picture character"
    return rows


def image_bytes():
    rows = picture_rows()
    palette = [(0, 0, 0)] * PALETTE_SIZE
    for index, colour in COLOURS.values():
        palette[index] = colour
    colour_rows = b""
    mask_rows = b""
    for row in reversed(rows):                    # bitmaps run bottom-up
        indices = [COLOURS[c][0] for c in row]
        colour_rows += bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
        bits = 0
        for c in row:
            bits = (bits << 1) | (c == TRANSPARENT)
        mask_rows += bits.to_bytes(SIZE // 8, "big")
    header = struct.pack("<IiiHHIIiiII", BITMAPINFOHEADER_SIZE, SIZE, 2 * SIZE, 1,
                         BITS_PER_PIXEL, 0, len(colour_rows) + len(mask_rows), 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + colour_rows + mask_rows


def icon_file():
    image = image_bytes()
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, PALETTE_SIZE, 0, 1, BITS_PER_PIXEL,
                        len(image), ICONDIR_SIZE + ICONDIRENTRY_SIZE)
    return directory + entry + image


def main():
    write_resource(__file__, "icon", icon_file(), f"{ICON_RESOURCE_ID} ICON")


if __name__ == "__main__":
    main()
