"""PNG pictures of the rig's screen in pure Python (zlib and struct): the
driver's screenshots read back as RGB rows, and a part of one written out
again. Only what the driver writes is read: 8-bit RGB, every filter type.
"""
import struct
import zlib
from pathlib import Path

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB = 3


def _chunks(data):
    position, chunks = len(PNG_SIGNATURE), {}
    while position < len(data):
        size, kind = struct.unpack_from(">I4s", data, position)
        body = data[position + 8:position + 8 + size]
        crc = struct.unpack_from(">I", data, position + 8 + size)[0]
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        chunks[kind] = chunks.get(kind, b"") + body
        position += 12 + size
    return chunks


def _paeth(left, up, corner):
    estimate = left + up - corner
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - corner))
    return (left, up, corner)[distances.index(min(distances))]


def _unfilter(kind, row, previous):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - RGB] if i >= RGB else 0
        up = previous[i]
        corner = previous[i - RGB] if i >= RGB else 0
        predictor = (0, left, up, (left + up) // 2, _paeth(left, up, corner))[kind]
        out[i] = (out[i] + predictor) & 0xFF
    return bytes(out)


def png_pixels(path):
    """(width, height, RGB rows without filter bytes) of an 8-bit RGB PNG."""
    data = Path(path).read_bytes()
    assert data.startswith(PNG_SIGNATURE), "not a PNG file"
    chunks = _chunks(data)
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"])
    assert (depth, colour) == (8, 2), "not 8-bit RGB"
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + RGB * width
    rows, previous = [], bytes(RGB * width)
    for y in range(height):
        kind, row = raw[y * stride], raw[y * stride + 1:(y + 1) * stride]
        previous = row if kind == 0 else _unfilter(kind, row, previous)
        rows.append(previous)
    return width, height, rows


def pixel(rows, x, y):
    """The (r, g, b) of one pixel."""
    return tuple(rows[y][RGB * x:RGB * x + RGB])


def write_png(path, rows):
    """Writes RGB rows (all of one length) as an 8-bit RGB PNG."""
    width, height = len(rows[0]) // RGB, len(rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    image = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    Path(path).write_bytes(PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", image) +
                           chunk(b"IEND", b""))


def crop(rows, left, top, width, height):
    return [row[RGB * left:RGB * (left + width)] for row in rows[top:top + height]]


def content_box(rows, background=(0, 0, 0)):
    """(left, top, width, height) of everything that is not background."""
    width = len(rows[0]) // RGB
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x in range(width):
            if pixel(rows, x, y) != background:
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
