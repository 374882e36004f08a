"""Tests for pixelart.py.

The byte checks read the output with their own struct offsets rather than
pixelart's decoder, so a mistake shared by encoder and decoder still shows.
"""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(HERE, "pixelart.py")
sys.path.insert(0, HERE)

import pixelart  # noqa: E402

# Black is deliberately not the first colour, so a transparent pixel must
# look black's slot up instead of assuming slot 0.  The 5-pixel width leaves
# padding in both the colour rows (3 bytes -> 4) and the mask rows (1 -> 4).
FIXTURE = """\
# fixture
palette:
  . transparent
  R FF0000   # red
  G 00FF00
  K 000000
  B 123456
  r ff0000   # same red under another name: shares a slot
image 5x3
  RG.BK
  .....
  KBGrR
image 2x2
  R.
  .B
"""

# Slots follow first appearance: R=0, G=1, K=2, B=3; '.' -> K's slot.
SLOT = {"R": 0, "G": 1, "K": 2, "B": 3, "r": 0, ".": 2}


def read_dir(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    entries = []
    for i in range(count):
        fields = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        entries.append(dict(zip(("w", "h", "colours", "reserved", "f1", "f2", "size", "offset"), fields)))
    return reserved, kind, entries


def read_dib(data, entry):
    """Split one image into header fields, colour table and both bitmaps."""
    off = entry["offset"]
    names = ("size", "width", "height", "planes", "bits", "compression", "image_size",
             "xppm", "yppm", "used", "important")
    header = dict(zip(names, struct.unpack_from("<IiiHHIIiiII", data, off)))
    table = data[off + 40: off + 40 + 64]
    width, height = header["width"], header["height"] // 2
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor_start = off + 40 + 64
    and_start = xor_start + xor_stride * height
    xor = data[xor_start:and_start]
    mask = data[and_start: and_start + and_stride * height]
    return header, table, xor, xor_stride, mask, and_stride


def nibble(xor, stride, height, x, y):
    byte = xor[(height - 1 - y) * stride + x // 2]
    return byte >> 4 if x % 2 == 0 else byte & 0x0F


def mask_bit(mask, stride, height, x, y):
    return (mask[(height - 1 - y) * stride + x // 8] >> (7 - x % 8)) & 1


def build_text(text, kind="ico"):
    return pixelart.build(pixelart.parse(text), kind)


def art_text(rows, palette=". transparent\nK 000000\nW FFFFFF", header="", size=None):
    h = len(rows)
    w = len(rows[0]) if rows else 1
    size = size or "%dx%d" % (w, h)
    return "palette:\n%s\n%simage %s\n%s\n" % (palette, header, size, "\n".join(rows))


class LayoutTest(unittest.TestCase):
    def setUp(self):
        self.data = build_text(FIXTURE, "ico")
        self.reserved, self.kind, self.entries = read_dir(self.data)

    def test_directory(self):
        self.assertEqual((self.reserved, self.kind, len(self.entries)), (0, 1, 2))
        for entry, (w, h) in zip(self.entries, [(5, 3), (2, 2)]):
            with self.subTest(size=(w, h)):
                self.assertEqual(
                    (entry["w"], entry["h"], entry["colours"], entry["reserved"], entry["f1"], entry["f2"]),
                    (w, h, 16, 0, 1, 4),
                )
        # Images follow the directory back to back and end the file.
        self.assertEqual(self.entries[0]["offset"], 6 + 16 * 2)
        self.assertEqual(self.entries[1]["offset"], self.entries[0]["offset"] + self.entries[0]["size"])
        self.assertEqual(len(self.data), self.entries[1]["offset"] + self.entries[1]["size"])

    def test_bitmap_headers(self):
        cases = [
            # entry, width, height, colour stride, mask stride
            (0, 5, 3, 4, 4),
            (1, 2, 2, 4, 4),
        ]
        for i, w, h, xs, ms in cases:
            with self.subTest(image=i):
                header, _, xor, xor_stride, mask, and_stride = read_dib(self.data, self.entries[i])
                self.assertEqual(
                    (header["size"], header["width"], header["height"], header["planes"], header["bits"],
                     header["compression"], header["used"], header["important"]),
                    (40, w, 2 * h, 1, 4, 0, 0, 0),
                )
                self.assertEqual((xor_stride, and_stride), (xs, ms))
                self.assertEqual(header["image_size"], (xs + ms) * h)
                self.assertEqual(self.entries[i]["size"], 40 + 64 + (xs + ms) * h)

    def test_colour_table_is_bgr0_in_palette_order(self):
        _, table, *_ = read_dib(self.data, self.entries[0])
        expected = (
            bytes([0x00, 0x00, 0xFF, 0])    # R FF0000
            + bytes([0x00, 0xFF, 0x00, 0])  # G 00FF00
            + bytes([0x00, 0x00, 0x00, 0])  # K
            + bytes([0x56, 0x34, 0x12, 0])  # B 123456 stored B,G,R
            + bytes(4 * 12)                 # unused slots stay zero
        )
        self.assertEqual(table, expected)
        # Every image shares the one palette.
        self.assertEqual(read_dib(self.data, self.entries[1])[1], expected)

    def test_pixels_and_mask(self):
        rows = ["RG.BK", ".....", "KBGrR"]
        _, _, xor, xs, mask, ms = read_dib(self.data, self.entries[0])
        for y, row in enumerate(rows):
            for x, char in enumerate(row):
                with self.subTest(x=x, y=y, char=char):
                    self.assertEqual(nibble(xor, xs, 3, x, y), SLOT[char])
                    self.assertEqual(mask_bit(mask, ms, 3, x, y), 1 if char == "." else 0)

    def test_rows_are_bottom_up_with_zero_padding(self):
        _, _, xor, xs, mask, ms = read_dib(self.data, self.entries[0])
        # Top row "RG.BK" = slots 0 1 2 3 2 -> 0x01 0x23 0x20, stored last.
        self.assertEqual(xor[2 * xs: 3 * xs], bytes([0x01, 0x23, 0x20, 0x00]))
        # Bottom row "KBGrR" = 2 3 1 0 0, stored first.
        self.assertEqual(xor[0:xs], bytes([0x23, 0x10, 0x00, 0x00]))
        # Mask: top row has only x=2 transparent; middle row all five.
        self.assertEqual(mask[2 * ms: 3 * ms], bytes([0x20, 0, 0, 0]))
        self.assertEqual(mask[1 * ms: 2 * ms], bytes([0xF8, 0, 0, 0]))
        self.assertEqual(mask[0:ms], bytes([0, 0, 0, 0]))

    def test_strides_for_widths(self):
        # width -> (colour row bytes, mask row bytes)
        cases = {1: (4, 4), 7: (4, 4), 8: (4, 4), 9: (8, 4), 16: (8, 4), 31: (16, 4),
                 32: (16, 4), 33: (20, 8), 48: (24, 8)}
        for width, (xs, ms) in cases.items():
            with self.subTest(width=width):
                data = build_text(art_text(["W" * width]))
                _, _, entries = read_dir(data)
                header, *_ = read_dib(data, entries[0])
                self.assertEqual(entries[0]["size"], 40 + 64 + xs + ms)
                self.assertEqual(header["image_size"], xs + ms)
                # A last odd pixel lands in a high nibble; the rest is zero.
                _, _, xor, _, mask, _ = read_dib(data, entries[0])
                self.assertEqual(nibble(xor, xs, 1, width - 1, 0), 1)
                self.assertEqual(xor[(width + 1) // 2:], bytes(xs - (width + 1) // 2))
                self.assertEqual(mask, bytes(ms))

    def test_size_256_is_stored_as_zero(self):
        data = build_text(art_text(["K" * 256] * 256))
        _, _, entries = read_dir(data)
        self.assertEqual((entries[0]["w"], entries[0]["h"]), (0, 0))
        self.assertEqual(read_dib(data, entries[0])[0]["height"], 512)


class TransparencyTest(unittest.TestCase):
    def test_transparent_slot(self):
        cases = [
            # palette lines, expected opaque colours in slot order, slot of '.'
            (". transparent\nW FFFFFF", [(255, 255, 255), (0, 0, 0)], 1),
            ("W FFFFFF\n. transparent\nK 000000", [(255, 255, 255), (0, 0, 0)], 1),
            ("K 000000\nW FFFFFF\n. transparent", [(0, 0, 0), (255, 255, 255)], 0),
            ("W FFFFFF", [(255, 255, 255)], None),
        ]
        for palette, colours, slot in cases:
            with self.subTest(palette=palette):
                chars = [line.split()[0] for line in palette.splitlines()]
                text = art_text(["".join(chars)], palette=palette)
                data = build_text(text)
                _, _, entries = read_dir(data)
                _, table, xor, xs, mask, ms = read_dib(data, entries[0])
                got = [(table[i + 2], table[i + 1], table[i]) for i in range(0, 4 * len(colours), 4)]
                self.assertEqual(got, colours)
                self.assertEqual(table[4 * len(colours):], bytes(64 - 4 * len(colours)))
                for x, char in enumerate(chars):
                    if char == ".":
                        self.assertEqual(nibble(xor, xs, 1, x, 0), slot)
                        self.assertEqual(mask_bit(mask, ms, 1, x, 0), 1)
                    else:
                        self.assertEqual(mask_bit(mask, ms, 1, x, 0), 0)

    def test_colour_budget(self):
        def palette(n_colours, black=False, transparent=False):
            lines = ["%s %02X%02X%02X" % (chr(ord("a") + i), i + 1, 0x10, 0x20) for i in range(n_colours)]
            if black:
                lines[-1] = "%s 000000" % lines[-1][0]
            if transparent:
                lines.append(". transparent")
            return "\n".join(lines)

        cases = [
            # colours, one of them black, transparent, fits
            (16, False, False, True),
            (17, False, False, False),
            (15, False, True, True),    # black slot appended as the 16th
            (16, False, True, False),   # no room left for the black slot
            (16, True, True, True),     # the palette's black serves
            (17, True, True, False),
        ]
        for n, black, transparent, fits in cases:
            with self.subTest(colours=n, black=black, transparent=transparent):
                text = art_text(["a"], palette=palette(n, black, transparent))
                if fits:
                    build_text(text)
                else:
                    with self.assertRaises(pixelart.ArtError) as ctx:
                        build_text(text)
                    self.assertIn("distinct opaque colours", ctx.exception.message)
                    self.assertEqual(ctx.exception.line, 1)  # the palette's line

    def test_shared_colours_count_once(self):
        lines = ["%s %02X0000" % (chr(ord("a") + i), i + 1) for i in range(16)]
        lines.append("z 010000")  # same as 'a'
        build_text(art_text(["az"], palette="\n".join(lines)))


class CursorTest(unittest.TestCase):
    def test_hotspot_fields(self):
        text = (
            "palette:\n. transparent\nK 000000\n"
            "hotspot: 3 1\n"
            "image 4x4\nK...\n.K..\n..K.\n...K\n"
            "image 2x2 hotspot 1 0\nK.\n.K\n"
            "image 4x2\nK...\n...K\n"
        )
        data = build_text(text, "cur")
        reserved, kind, entries = read_dir(data)
        self.assertEqual((reserved, kind), (0, 2))
        self.assertEqual([(e["f1"], e["f2"]) for e in entries], [(3, 1), (1, 0), (3, 1)])
        for e in entries:
            self.assertEqual((e["colours"], e["reserved"]), (16, 0))
        # The bitmap itself is the same as for an icon.
        self.assertEqual(data[6 + 16 * 3:], build_text(text.replace("hotspot: 3 1\n", "")
                                                      .replace(" hotspot 1 0", ""), "ico")[6 + 16 * 3:])

    def test_hotspot_errors(self):
        base = "palette:\nK 000000\n%simage 2x2%s\nKK\nKK\n"
        cases = [
            # header line, image suffix, kind, message fragment, line
            ("", "", "cur", "needs 'hotspot: X Y'", 3),
            ("hotspot: 2 0\n", "", "cur", "outside this 2x2 image", 4),
            ("hotspot: 0 2\n", "", "cur", "outside this 2x2 image", 4),
            ("", " hotspot 0 5", "cur", "outside this 2x2 image", 3),
            ("hotspot: 1 1\n", "", "ico", "an .ico has no hot spot", 3),
            ("", " hotspot 1 1", "ico", "an .ico has no hot spot", 3),
        ]
        for header, suffix, kind, fragment, line in cases:
            with self.subTest(header=header, suffix=suffix, kind=kind):
                with self.assertRaises(pixelart.ArtError) as ctx:
                    build_text(base % (header, suffix), kind)
                self.assertIn(fragment, ctx.exception.message)
                self.assertEqual(ctx.exception.line, line)


class ParseErrorTest(unittest.TestCase):
    GOOD_PALETTE = "palette:\n. transparent\nK 000000\n"

    def test_errors(self):
        P = self.GOOD_PALETTE
        cases = [
            # name, text, line, message fragment
            ("unknown char", P + "image 2x2\nK.\nKx\n", 6, "unknown character 'x' at pixel x=1, y=1"),
            ("row too long", P + "image 2x2\nK.\nK..\n", 6, "has 3 characters, expected 2"),
            ("row too short", P + "image 3x1\nK.\n", 5, "has 2 characters, expected 3"),
            ("too few rows", P + "image 2x3\nK.\nK.\n", 6, "has only 2 of its 3 rows"),
            ("too few rows before next", P + "image 2x3\nK.\nK.\nimage 1x1\nK\n", 7, "has only 2 of its 3 rows"),
            ("extra row", P + "image 2x1\nK.\nK.\n", 6, "expected 'palette:', 'hotspot:' or 'image WxH'"),
            ("bad colour", "palette:\nK 00000G\n", 2, "bad colour '00000G'"),
            ("short colour", "palette:\nK FFF\n", 2, "bad colour 'FFF'"),
            ("hash colour", "palette:\nK #000000\n", 2, "palette entry must be"),
            ("long key", "palette:\nKK 000000\n", 2, "one printable ASCII character"),
            # '#' starts a comment, so it can be neither a key nor the start of a row.
            ("hash key", "palette:\n# 000000\nK 000000\nimage 1x1\n#\n", 5, "has only 0 of its 1 rows"),
            ("duplicate key", "palette:\nK 000000\nK FFFFFF\n", 3, "'K' defined twice"),
            ("two transparents", "palette:\n. transparent\n, transparent\n", 3, "only one palette character"),
            ("missing colour", "palette:\nK\n", 2, "palette entry must be"),
            ("no palette", "image 1x1\nK\n", 1, "needs a palette before it"),
            ("second palette", P + "palette:\n", 4, "second palette (the first is on line 1)"),
            ("palette after image", P + "image 1x1\nK\npalette:\n", 6, "second palette"),
            ("bad size", P + "image 32\n", 4, "bad image size '32'"),
            ("zero size", P + "image 0x4\n", 4, "width 0 is outside 1..256"),
            ("huge size", P + "image 4x257\n", 4, "height 257 is outside 1..256"),
            ("no size", P + "image\n", 4, "needs a size"),
            ("junk after size", P + "image 1x1 big\nK\n", 4, "unexpected 'big'"),
            ("duplicate size", P + "image 1x1\nK\nimage 1x1\nK\n", 6, "already appears on line 4"),
            ("hotspot one number", P + "hotspot: 3\n", 4, "exactly two numbers"),
            ("hotspot negative", P + "hotspot: -1 2\n", 4, "hotspot x must be"),
            ("second hotspot", P + "hotspot: 1 1\nhotspot: 1 1\n", 5, "second hotspot"),
            ("stray line", "hello\n", 1, "got 'hello'"),
            ("palette values inline", "palette: K 000000\n", 1, "takes no values"),
            ("empty palette", "palette:\nimage 1x1\nK\n", 3, "unknown character 'K'"),
        ]
        for name, text, line, fragment in cases:
            with self.subTest(name):
                with self.assertRaises(pixelart.ArtError) as ctx:
                    pixelart.build(pixelart.parse(text), "ico")
                self.assertIn(fragment, ctx.exception.message)
                self.assertEqual(ctx.exception.line, line)

    def test_whole_file_errors(self):
        cases = [
            ("", "no 'palette:' section"),
            ("# only a comment\n", "no 'palette:' section"),
            ("palette:\n", "the palette is empty"),
            ("palette:\nK 000000\n", "no image"),
        ]
        for text, fragment in cases:
            with self.subTest(text=text):
                with self.assertRaises(pixelart.ArtError) as ctx:
                    pixelart.parse(text)
                self.assertIn(fragment, ctx.exception.message)

    def test_accepted_variations(self):
        # Each variant must give exactly the bytes of the plain form.
        plain = "palette:\n. transparent\nK 000000\nW FFFFFF\nimage 2x2\nK.\nWK\n"
        variants = {
            "crlf": plain.replace("\n", "\r\n"),
            "indented": "palette:\n  . transparent\n\tK 000000\n W FFFFFF\nimage 2x2\n   K.\n   WK   \n",
            "comments": "# head\npalette:  # c\n. transparent # c\n# mid\nK 000000\nW FFFFFF\n\n"
                        "image 2x2 # c\nK.\n  # between rows\nWK\n# tail\n",
            "lowercase hex": plain.replace("FFFFFF", "ffffff"),
            "capitalised keyword": plain.replace("transparent", "Transparent"),
            "no final newline": plain.rstrip("\n"),
        }
        expected = build_text(plain)
        for name, text in variants.items():
            with self.subTest(name):
                self.assertEqual(build_text(text), expected)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, SCRIPT] + list(args), capture_output=True, text=True)

    def write(self, name, text):
        with open(self.path(name), "w") as handle:
            handle.write(text)
        return self.path(name)

    def test_deterministic_output(self):
        src = self.write("a.txt", FIXTURE)
        outputs = []
        for name in ("one.ico", "two.ico"):
            result = self.run_tool(src, self.path(name))
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(self.path(name), "rb") as handle:
                outputs.append(handle.read())
        self.assertEqual(outputs[0], outputs[1])
        self.assertEqual(outputs[0], build_text(FIXTURE))

    def test_failures_write_nothing(self):
        bad = self.write("bad.txt", "palette:\nK 000000\nimage 2x1\nKQ\n")
        good = self.write("good.txt", "palette:\nK 000000\nimage 1x1\nK\n")
        cases = [
            # args, exit code, stderr fragment, output that must not appear
            ([bad, self.path("o.ico")], 1, "bad.txt:4: error: unknown character 'Q' at pixel x=1, y=0", "o.ico"),
            ([good, self.path("o.cur")], 1, "good.txt:3: error: a .cur needs", "o.cur"),
            ([self.path("missing.txt"), self.path("o.ico")], 1, "missing.txt", "o.ico"),
            ([good, self.path("o.bmp")], 2, "must end in .ico or .cur", "o.bmp"),
            ([good], 2, "usage", None),
        ]
        for args, code, fragment, output in cases:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, code)
                self.assertIn(fragment, result.stderr)
                if output:
                    self.assertFalse(os.path.exists(self.path(output)))
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".pixelart-")], [])

    def test_failure_keeps_previous_output(self):
        out = self.path("keep.ico")
        with open(out, "wb") as handle:
            handle.write(b"old")
        bad = self.write("bad.txt", "palette:\nK 000000\nimage 1x1\nQ\n")
        self.assertEqual(self.run_tool(bad, out).returncode, 1)
        with open(out, "rb") as handle:
            self.assertEqual(handle.read(), b"old")

    def test_preview_png(self):
        src = self.write("a.txt", FIXTURE)
        result = self.run_tool(src, self.path("a.ico"), "--preview", self.path("a.png"), "--scale", "2")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("a.png"), "rb") as handle:
            png = handle.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        chunks = {}
        pos = 8
        while pos < len(png):
            (length,) = struct.unpack_from(">I", png, pos)
            tag = png[pos + 4: pos + 8]
            body = png[pos + 8: pos + 8 + length]
            (crc,) = struct.unpack_from(">I", png, pos + 8 + length)
            self.assertEqual(crc, zlib.crc32(tag + body) & 0xFFFFFFFF, tag)
            chunks.setdefault(tag, b"")
            chunks[tag] += body
            pos += 12 + length
        width, height, depth, colour_type = struct.unpack_from(">IIBB", chunks[b"IHDR"])
        # Two images (5 and 2 wide, 3 tall) at scale 2 with 4-pixel gaps.
        self.assertEqual((width, height, depth, colour_type), (5 * 2 + 2 * 2 + 4 * 3, 3 * 2 + 8, 8, 2))
        raw = zlib.decompress(chunks[b"IDAT"])
        stride = 1 + 3 * width

        def pixel(x, y):
            return tuple(raw[y * stride + 1 + 3 * x: y * stride + 4 + 3 * x])

        # Image 1 starts at (4, 4); its top-left pixel is red, (1,0) green.
        self.assertEqual(pixel(4, 4), (255, 0, 0))
        self.assertEqual(pixel(4 + 2, 4), (0, 255, 0))
        # Its (2,0) is transparent, shown as checkerboard, not black.
        self.assertNotEqual(pixel(4 + 4, 4), (0, 0, 0))


ART_DIRS = ("picker/art", "tray/art", "urlopen/art")


def art_files():
    found = []
    for d in ART_DIRS:
        found += sorted(glob.glob(os.path.join(ROOT, d, "*.txt")))
    return found


class ProjectArtTest(unittest.TestCase):
    """The project's own pictures must keep converting and keep their shape."""

    # relative path -> (kind, sizes, hotspot or None)
    EXPECTED = {
        "picker/art/ravlin.txt": ("ico", [(32, 32), (16, 16)], None),
        "picker/art/hand.txt": ("cur", [(32, 32)], (12, 1)),
        "tray/art/info.txt": ("ico", [(32, 32), (16, 16)], None),
        "tray/art/warning.txt": ("ico", [(32, 32), (16, 16)], None),
        "tray/art/question.txt": ("ico", [(32, 32), (16, 16)], None),
        "tray/art/error.txt": ("ico", [(32, 32), (16, 16)], None),
        "tray/art/gray.txt": ("ico", [(32, 32)], None),
        "urlopen/art/quorrin.txt": ("ico", [(32, 32), (16, 16)], None),
    }

    def load(self, rel):
        with open(os.path.join(ROOT, rel), encoding="utf-8") as handle:
            return pixelart.parse(handle.read())

    def test_every_art_file_converts(self):
        files = art_files()
        for path in files:
            rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
            with self.subTest(rel):
                kind = self.EXPECTED.get(rel, ("ico",))[0]
                pixelart.build(self.load(rel), kind)

    def test_expected_art(self):
        for rel, (kind, sizes, hotspot) in self.EXPECTED.items():
            with self.subTest(rel):
                art = self.load(rel)
                self.assertEqual([(i.width, i.height) for i in art.images], sizes)
                data = pixelart.build(art, kind)
                _, _, entries = read_dir(data)
                if hotspot:
                    self.assertEqual((entries[0]["f1"], entries[0]["f2"]), hotspot)
                    x, y = hotspot
                    # The hot spot is the topmost opaque pixel of its column,
                    # with only transparency above it.
                    image = art.images[0]
                    self.assertIsNotNone(art.palette[image.rows[y][x]])
                    for above in range(y):
                        self.assertIsNone(art.palette[image.rows[above][x]])
                if rel != "tray/art/gray.txt":
                    # Icons sit on transparency: every corner is see-through.
                    for image in art.images:
                        for x, y in ((0, 0), (image.width - 1, 0), (0, image.height - 1),
                                     (image.width - 1, image.height - 1)):
                            self.assertIsNone(art.palette[image.rows[y][x]], (image.width, x, y))

    def test_gray_is_solid_c0c0c0(self):
        data = pixelart.build(self.load("tray/art/gray.txt"), "ico")
        _, _, entries = read_dir(data)
        _, table, xor, xs, mask, ms = read_dib(data, entries[0])
        self.assertEqual(mask, bytes(ms * 32))
        for y in range(32):
            for x in range(32):
                slot = nibble(xor, xs, 32, x, y)
                self.assertEqual(table[4 * slot: 4 * slot + 3], b"\xc0\xc0\xc0")

    @unittest.skipUnless(shutil.which("i686-w64-mingw32-windres"), "needs i686-w64-mingw32-windres")
    def test_resource_compiler_accepts_art(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        lines = []
        for n, (rel, (kind, _, _)) in enumerate(sorted(self.EXPECTED.items()), start=1):
            out = os.path.join(work, "%d.%s" % (n, kind))
            with open(out, "wb") as handle:
                handle.write(pixelart.build(self.load(rel), kind))
            lines.append('%d %s "%s"' % (n, "CURSOR" if kind == "cur" else "ICON", out))
        rc = os.path.join(work, "art.rc")
        with open(rc, "w") as handle:
            handle.write("\n".join(lines) + "\n")
        result = subprocess.run(
            ["i686-w64-mingw32-windres", rc, "-O", "coff", "-o", os.path.join(work, "art.o")],
            capture_output=True, text=True,
        )
        self.assertEqual(result.returncode, 0, result.stderr)


def _imagemagick():
    tool = shutil.which("convert")
    if not tool:
        return None
    try:
        version = subprocess.run([tool, "-version"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    return tool if "ImageMagick" in version else None


IMAGEMAGICK = _imagemagick()


@unittest.skipUnless(IMAGEMAGICK, "needs ImageMagick's convert")
class IndependentDecoderTest(unittest.TestCase):
    """A third-party reader must see exactly the pixels the text describes.

    This catches faults the struct-level tests share with the encoder, such
    as a swapped nibble order or a mask that is right but upside down.
    """

    def decoded(self, path, frame):
        result = subprocess.run([IMAGEMAGICK, "%s[%d]" % (path, frame), "txt:-"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        pixels = {}
        for line in result.stdout.splitlines():
            if line.startswith("#"):
                continue
            where, _, rest = line.partition(":")
            x, y = map(int, where.split(","))
            hex_colour = rest.split("#")[1].split()[0]
            pixels[(x, y)] = hex_colour[:8].upper()
        return pixels

    def check(self, text, kind, label):
        art = pixelart.parse(text)
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        path = os.path.join(work, "x." + kind)
        with open(path, "wb") as handle:
            handle.write(pixelart.build(art, kind))
        for frame, image in enumerate(art.images):
            with self.subTest(label, frame=frame):
                got = self.decoded(path, frame)
                self.assertEqual(len(got), image.width * image.height)
                for y, row in enumerate(image.rows):
                    for x, char in enumerate(row):
                        rgb = art.palette[char]
                        want = "%02X%02X%02XFF" % rgb if rgb else None
                        if want is None:
                            self.assertTrue(got[(x, y)].endswith("00"), (x, y, got[(x, y)]))
                        else:
                            self.assertEqual(got[(x, y)], want, (x, y))

    def test_fixture(self):
        self.check(FIXTURE, "ico", "fixture")

    def test_project_art(self):
        for rel, (kind, _, _) in sorted(ProjectArtTest.EXPECTED.items()):
            with open(os.path.join(ROOT, rel), encoding="utf-8") as handle:
                self.check(handle.read(), kind, rel)


if __name__ == "__main__":
    unittest.main()
