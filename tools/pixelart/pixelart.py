#!/usr/bin/env python3
"""Turn a text pixel-art file into a 16-colour Windows .ico or .cur file.

Usage:
    python3 pixelart.py INPUT.txt OUTPUT.ico
    python3 pixelart.py INPUT.txt OUTPUT.cur
    python3 pixelart.py INPUT.txt OUTPUT.ico --preview PREVIEW.png [--scale N]

The kind of file written follows the output's extension.  The same input
always gives byte-identical output, so generated resources can be compared
and cached.  On an input error the message names the file and line, the exit
status is 1 and the output is left untouched; command-line misuse exits 2.

Text format
-----------
The file is UTF-8 text, read line by line.  Blank lines, and lines whose
first non-blank character is '#', are ignored everywhere.  On directive and
palette lines, anything from a whitespace-preceded '#' to the end of the line
is a comment too.  Image rows never carry comments.

    # An 8x8 example.
    palette:
      . transparent      # at most one transparent character
      K 000000           # colours are RRGGBB, as a person reads them
      W FFFFFF
      R ff0000
    hotspot: 3 0         # .cur only: x y of the hot spot, 0,0 = top left
    image 8x8
      ...KK...
      ..KWWK..
      .KWRRWK.
      KWRRRRWK
      KWRRRRWK
      .KWRRWK.
      ..KWWK..
      ...KK...
    # Further sizes share the palette; a cursor image may give its own hot
    # spot after its size.
    image 4x4 hotspot 1 0
      .KK.
      KRRK
      KRRK
      .KK.

palette:
    Starts the palette.  Each following line, until the next directive, is
    "CHAR COLOUR": CHAR is one printable ASCII character other than '#';
    COLOUR is six hex digits RRGGBB or the word "transparent".  Characters
    must be unique.  Two characters may name the same colour; they then share
    one colour-table slot.  The palette comes before any image and there is
    exactly one.

hotspot: X Y
    Required for a .cur, refused for an .ico.  Applies to every image that
    does not give its own "hotspot X Y" after its size, and must lie inside
    each image it applies to.

image WxH
    Followed by exactly H rows of exactly W palette characters (leading and
    trailing blanks on a row are ignored, so rows may be indented).  W and H
    are 1..256.  Each size may appear once.  Images are written in file
    order.

Colour budget: a 4-bit image has 16 colour-table slots.  A transparent pixel
is stored as colour 0,0,0 in the colour bitmap with its mask bit set, so it
needs a black slot: an opaque 000000 in the palette serves, otherwise one
slot is spent on it.  Hence at most 16 distinct opaque colours, or 15 if the
palette has a transparent character and no 000000.

Output layout
-------------
ICONDIR (reserved 0, type 1 for .ico / 2 for .cur, count), one 16-byte
ICONDIRENTRY per image (width, height - 0 meaning 256 -, bColorCount 16,
reserved 0, then planes 1 / bit count 4 for .ico or hot spot x / y for .cur,
byte size, offset), then for each image: BITMAPINFOHEADER (40 bytes, height
doubled for colour + mask, 4 bpp, BI_RGB, image size filled in), 16 RGBQUADs
(B, G, R, 0; unused slots 0), the 4-bit colour bitmap bottom-up with the
left pixel in the high nibble and rows padded to 4 bytes, then the 1-bit AND
mask bottom-up, most significant bit leftmost, padded to 4 bytes, 1 meaning
transparent.

--preview writes a PNG of every image side by side, decoded back from the
bytes just written (so it shows what Windows will get), enlarged --scale
times (default 8) over a checkerboard that marks transparent pixels.
"""

import argparse
import os
import re
import struct
import sys
import tempfile
import zlib

MAX_COLOURS = 16
BITS_PER_PIXEL = 4
BLACK = (0, 0, 0)


class ArtError(Exception):
    """An input problem, reported with the line it was found on."""

    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message

    def __str__(self):
        if self.line is None:
            return self.message
        return "line %d: %s" % (self.line, self.message)


class Image:
    def __init__(self, width, height, line, hotspot=None):
        self.width = width
        self.height = height
        self.line = line
        self.hotspot = hotspot  # per-image override, or None
        self.rows = []  # lists of palette characters, top row first


class Art:
    def __init__(self):
        self.palette = {}  # char -> (r, g, b) or None for transparent
        self.palette_line = None
        self.hotspot = None
        self.hotspot_line = None
        self.images = []


_SIZE_RE = re.compile(r"^(\d+)x(\d+)$")
_COLOUR_RE = re.compile(r"^[0-9A-Fa-f]{6}$")


def _strip_comment(text):
    # A '#' only starts a comment after whitespace, so a token can never be
    # cut in half by one.
    match = re.search(r"(^|\s)#", text)
    return text[: match.start()] if match else text


def _parse_int(token, what, lineno):
    if not re.fullmatch(r"\d+", token):
        raise ArtError(lineno, "%s must be a non-negative whole number, got %r" % (what, token))
    return int(token)


def _parse_hotspot_pair(tokens, lineno):
    if len(tokens) != 2:
        raise ArtError(lineno, "hotspot needs exactly two numbers: X Y")
    return (_parse_int(tokens[0], "hotspot x", lineno), _parse_int(tokens[1], "hotspot y", lineno))


def _parse_image_header(tokens, lineno):
    if len(tokens) < 2:
        raise ArtError(lineno, "image needs a size, e.g. 'image 32x32'")
    match = _SIZE_RE.match(tokens[1])
    if not match:
        raise ArtError(lineno, "bad image size %r, expected WxH such as 32x32" % tokens[1])
    width, height = int(match.group(1)), int(match.group(2))
    for name, value in (("width", width), ("height", height)):
        if not 1 <= value <= 256:
            raise ArtError(lineno, "image %s %d is outside 1..256" % (name, value))
    hotspot = None
    rest = tokens[2:]
    if rest:
        if rest[0] != "hotspot":
            raise ArtError(lineno, "unexpected %r after image size" % rest[0])
        hotspot = _parse_hotspot_pair(rest[1:], lineno)
    return Image(width, height, lineno, hotspot)


def _parse_palette_entry(tokens, lineno, art):
    if len(tokens) != 2:
        raise ArtError(lineno, "palette entry must be 'CHAR RRGGBB' or 'CHAR transparent'")
    char, value = tokens
    if len(char) != 1 or not (0x21 <= ord(char) <= 0x7E):
        raise ArtError(lineno, "palette key %r must be one printable ASCII character" % char)
    if char in art.palette:
        raise ArtError(lineno, "palette character %r defined twice" % char)
    if value.lower() == "transparent":
        if None in art.palette.values():
            raise ArtError(lineno, "only one palette character may be transparent")
        art.palette[char] = None
        return
    if not _COLOUR_RE.match(value):
        raise ArtError(lineno, "bad colour %r for %r, expected RRGGBB hex or 'transparent'" % (value, char))
    art.palette[char] = (int(value[0:2], 16), int(value[2:4], 16), int(value[4:6], 16))


def parse(text):
    """Parse art text into an Art, raising ArtError on the first problem."""
    art = Art()
    section = None  # "palette" while reading palette entries
    current = None  # Image whose rows are being read
    seen_sizes = {}

    lines = text.splitlines()
    for index, raw in enumerate(lines):
        lineno = index + 1
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            continue

        if current is not None and len(current.rows) < current.height:
            # Inside an image: every line is a row, taken literally.
            row_no = len(current.rows) + 1
            if len(stripped) != current.width and stripped.split()[0] in ("palette:", "hotspot:", "image"):
                raise ArtError(
                    lineno,
                    "image %dx%d from line %d has only %d of its %d rows"
                    % (current.width, current.height, current.line, len(current.rows), current.height),
                )
            if len(stripped) != current.width:
                raise ArtError(
                    lineno,
                    "image row %d has %d characters, expected %d"
                    % (row_no, len(stripped), current.width),
                )
            for column, char in enumerate(stripped):
                if char not in art.palette:
                    raise ArtError(
                        lineno,
                        "unknown character %r at pixel x=%d, y=%d (not in the palette)"
                        % (char, column, row_no - 1),
                    )
            current.rows.append(list(stripped))
            continue

        tokens = _strip_comment(stripped).split()
        keyword = tokens[0]

        if keyword == "palette:":
            if len(tokens) != 1:
                raise ArtError(lineno, "'palette:' takes no values; list entries on the lines after it")
            if art.palette_line is not None:
                raise ArtError(lineno, "second palette (the first is on line %d)" % art.palette_line)
            if art.images:
                raise ArtError(lineno, "the palette must come before the first image")
            art.palette_line = lineno
            section = "palette"
        elif keyword == "hotspot:":
            if art.hotspot_line is not None:
                raise ArtError(lineno, "second hotspot (the first is on line %d)" % art.hotspot_line)
            art.hotspot = _parse_hotspot_pair(tokens[1:], lineno)
            art.hotspot_line = lineno
            section = None
        elif keyword == "image":
            if art.palette_line is None:
                raise ArtError(lineno, "an image needs a palette before it")
            current = _parse_image_header(tokens, lineno)
            size = (current.width, current.height)
            if size in seen_sizes:
                raise ArtError(
                    lineno,
                    "a %dx%d image already appears on line %d" % (size + (seen_sizes[size],)),
                )
            seen_sizes[size] = lineno
            art.images.append(current)
            section = None
        elif section == "palette":
            _parse_palette_entry(tokens, lineno, art)
        else:
            raise ArtError(lineno, "expected 'palette:', 'hotspot:' or 'image WxH', got %r" % keyword)

    if current is not None and len(current.rows) < current.height:
        raise ArtError(
            len(lines) or 1,
            "image %dx%d from line %d has only %d of its %d rows"
            % (current.width, current.height, current.line, len(current.rows), current.height),
        )
    if art.palette_line is None:
        raise ArtError(None, "no 'palette:' section")
    if not art.palette:
        raise ArtError(art.palette_line, "the palette is empty")
    if not art.images:
        raise ArtError(None, "no image; add 'image WxH' followed by its rows")
    return art


def colour_table(palette):
    """Return (list of 16 RGB triples, char -> index) for a palette.

    Slots follow the palette's order of first appearance, so the result never
    depends on anything but the text.  Transparent pixels take the index of
    black: the one a mask-set pixel must have for the screen to show through.
    """
    table = []
    for rgb in palette.values():
        if rgb is not None and rgb not in table:
            table.append(rgb)
    has_transparent = None in palette.values()
    needs_black_slot = has_transparent and BLACK not in table
    budget = MAX_COLOURS - (1 if needs_black_slot else 0)
    if len(table) > budget:
        if needs_black_slot:
            raise ArtError(
                None,
                "palette has %d distinct opaque colours; with a transparent character and no "
                "000000 only %d fit, since transparency needs a black slot" % (len(table), budget),
            )
        raise ArtError(None, "palette has %d distinct opaque colours; at most %d fit" % (len(table), budget))
    if needs_black_slot:
        table.append(BLACK)
    index = {}
    for char, rgb in palette.items():
        index[char] = table.index(BLACK if rgb is None else rgb)
    table += [BLACK] * (MAX_COLOURS - len(table))
    return table, index


def _row_stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def encode_dib(image, table, index, palette):
    """One image as BITMAPINFOHEADER + colour table + colour bits + AND mask."""
    width, height = image.width, image.height
    xor_stride = _row_stride(width, BITS_PER_PIXEL)
    and_stride = _row_stride(width, 1)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(image.rows):  # DIBs are stored bottom-up
        xor_row = bytearray(xor_stride)
        and_row = bytearray(and_stride)
        for x, char in enumerate(row):
            xor_row[x >> 1] |= index[char] << (4 if x % 2 == 0 else 0)
            if palette[char] is None:
                and_row[x >> 3] |= 0x80 >> (x & 7)
        xor += xor_row
        mask += and_row
    header = struct.pack(
        "<IiiHHIIiiII",
        40,  # biSize
        width,
        height * 2,  # colour bitmap and mask stacked
        1,  # biPlanes
        BITS_PER_PIXEL,
        0,  # BI_RGB
        len(xor) + len(mask),
        0,
        0,
        0,  # biClrUsed: 0 means all 16
        0,
    )
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in table)
    return header + colours + bytes(xor) + bytes(mask)


def _hotspot_for(art, image):
    return image.hotspot if image.hotspot is not None else art.hotspot


def build(art, kind):
    """Return the bytes of an .ico (kind 'ico') or .cur (kind 'cur') file."""
    if kind not in ("ico", "cur"):
        raise ValueError("kind must be 'ico' or 'cur'")
    if kind == "cur":
        for image in art.images:
            spot = _hotspot_for(art, image)
            if spot is None:
                raise ArtError(image.line, "a .cur needs 'hotspot: X Y' before the images")
            x, y = spot
            if x >= image.width or y >= image.height:
                raise ArtError(
                    image.line,
                    "hotspot %d,%d lies outside this %dx%d image" % (x, y, image.width, image.height),
                )
    else:
        if art.hotspot is not None:
            raise ArtError(art.hotspot_line, "hotspot given, but an .ico has no hot spot")
        for image in art.images:
            if image.hotspot is not None:
                raise ArtError(image.line, "hotspot given, but an .ico has no hot spot")

    try:
        table, index = colour_table(art.palette)
    except ArtError as exc:
        raise ArtError(art.palette_line, exc.message) from None
    dibs = [encode_dib(image, table, index, art.palette) for image in art.images]

    out = bytearray(struct.pack("<HHH", 0, 1 if kind == "ico" else 2, len(dibs)))
    offset = 6 + 16 * len(dibs)
    for image, dib in zip(art.images, dibs):
        if kind == "ico":
            field1, field2 = 1, BITS_PER_PIXEL
        else:
            field1, field2 = _hotspot_for(art, image)
        out += struct.pack(
            "<BBBBHHII",
            image.width & 0xFF,  # 256 is stored as 0
            image.height & 0xFF,
            MAX_COLOURS,
            0,
            field1,
            field2,
            len(dib),
            offset,
        )
        offset += len(dib)
    for dib in dibs:
        out += dib
    return bytes(out)


# ---------------------------------------------------------------------------
# Preview: decode what was written and save it as a PNG.


def decode(data):
    """Decode a 4-bpp .ico/.cur as written above into a list of
    (width, height, rows) with rows of (r, g, b) or None for transparent."""
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        hdr = struct.unpack_from("<IiiHHIIiiII", data, offset)
        width, height = hdr[1], hdr[2] // 2
        bits, used = hdr[4], hdr[9]
        ncolours = used or (1 << bits)
        pos = offset + hdr[0]
        colours = []
        for c in range(ncolours):
            b, g, r, _ = struct.unpack_from("<BBBB", data, pos + 4 * c)
            colours.append((r, g, b))
        pos += 4 * ncolours
        xor_stride = _row_stride(width, bits)
        and_stride = _row_stride(width, 1)
        and_base = pos + xor_stride * height
        rows = []
        for y in range(height):
            src = height - 1 - y
            row = []
            for x in range(width):
                byte = data[pos + src * xor_stride + x // 2]
                nib = (byte >> 4) if x % 2 == 0 else (byte & 0x0F)
                masked = data[and_base + src * and_stride + x // 8] & (0x80 >> (x % 8))
                row.append(None if masked else colours[nib])
            rows.append(row)
        images.append((width, height, rows))
    return images


def _png_chunk(tag, payload):
    return (
        struct.pack(">I", len(payload))
        + tag
        + payload
        + struct.pack(">I", zlib.crc32(tag + payload) & 0xFFFFFFFF)
    )


def png_bytes(width, height, pixels):
    """Encode rows of RGB triples as an 8-bit truecolour PNG."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b in row:
            raw += bytes((r, g, b))
    return (
        b"\x89PNG\r\n\x1a\n"
        + _png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + _png_chunk(b"IEND", b"")
    )


def preview_png(data, scale=8):
    images = decode(data)
    gap = 2 * scale
    total_w = sum(w for w, _, _ in images) * scale + gap * (len(images) + 1)
    total_h = max(h for _, h, _ in images) * scale + gap * 2
    background = (96, 96, 96)
    canvas = [[background] * total_w for _ in range(total_h)]
    left = gap
    for width, height, rows in images:
        for y in range(height * scale):
            for x in range(width * scale):
                pixel = rows[y // scale][x // scale]
                if pixel is None:
                    # Checkerboard with half-pixel cells, so transparency
                    # can't be mistaken for any palette colour.
                    cell = max(1, scale // 2)
                    light = ((x // cell) + (y // cell)) % 2 == 0
                    pixel = (255, 200, 255) if light else (200, 255, 255)
                canvas[gap + y][left + x] = pixel
        left += width * scale + gap
    return png_bytes(total_w, total_h, canvas)


# ---------------------------------------------------------------------------


def _write_atomically(path, data):
    # A half-written resource would only fail later, inside the resource
    # compiler, so write beside the target and rename.
    directory = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix=".pixelart-", dir=directory)
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description="Convert text pixel art to a 16-colour .ico or .cur.")
    parser.add_argument("input", help="art text file")
    parser.add_argument("output", help="output file; its extension (.ico or .cur) picks the kind")
    parser.add_argument("--preview", metavar="PNG", help="also write an enlarged PNG preview")
    parser.add_argument("--scale", type=int, default=8, help="preview enlargement (default 8)")
    args = parser.parse_args(argv)

    kind = os.path.splitext(args.output)[1].lower().lstrip(".")
    if kind not in ("ico", "cur"):
        parser.error("output must end in .ico or .cur, got %r" % args.output)
    if args.scale < 1:
        parser.error("--scale must be at least 1")

    try:
        with open(args.input, "r", encoding="utf-8") as handle:
            text = handle.read()
    except (OSError, UnicodeDecodeError) as exc:
        print("pixelart: %s: %s" % (args.input, exc), file=sys.stderr)
        return 1
    try:
        data = build(parse(text), kind)
    except ArtError as exc:
        # FILE:LINE: message, the shape editors and build logs link to.
        where = args.input if exc.line is None else "%s:%d" % (args.input, exc.line)
        print("%s: error: %s" % (where, exc.message), file=sys.stderr)
        return 1

    try:
        _write_atomically(args.output, data)
        if args.preview:
            _write_atomically(args.preview, preview_png(data, args.scale))
    except OSError as exc:
        print("pixelart: %s" % exc, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
