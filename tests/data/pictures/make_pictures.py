#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the picture fixtures: good files of every kind (the loader tests' and fuzzers' seeds,
# in seeds/) and hostile ones (faults/), each a few hundred bytes to a few kilobytes.
#   python3 tests/data/pictures/make_pictures.py      (ImageMagick's convert makes the encoded
#                                                      JPEG, WebP and GIF seeds)
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")
FAULTS = os.path.join(HERE, "faults")
W, H = 60, 40  # every good picture is 60 x 40: a red left half, a blue right half


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pixel(x, y):
    return (255, 0, 0) if x < W // 2 else (0, 0, 255)


# --- PNG ---
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows=None, depth=8, with_iend=True):
    header = struct.pack(">IIBBBBB", width, height, depth, 2, 0, 0, 0)
    if rows is None:
        rows = b"".join(
            b"\0" + b"".join(bytes(c for c in pixel(x, y) for _ in range(depth // 8))
                             for x in range(width)) for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows))
    return out + (png_chunk(b"IEND", b"") if with_iend else b"")


# --- BMP, run-length ---
def bmp_rle(bits, rows_written=H, end=True):
    palette = bytes([0, 0, 255, 0, 255, 0, 0, 0]) + bytes(4 * (2 ** bits - 2))  # 0 red, 1 blue
    data = b""
    for _ in range(rows_written):
        if bits == 8:
            data += bytes([W // 2, 0, W // 2, 1])
        else:
            data += bytes([W // 2, 0x00, W // 2, 0x11])
        data += b"\0\0"  # end of line
    if end:
        data += b"\0\1"  # end of bitmap
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, 1 if bits == 8 else 2, len(data),
                       2835, 2835, 2 ** bits, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def bmp_rle8_with_escapes():
    """Absolute runs and a delta, as real encoders write them."""
    palette = bytes([0, 0, 255, 0, 255, 0, 0, 0]) + bytes(4 * 254)
    data = b""
    for y in range(H):
        data += bytes([0, 3, 0, 1, 0, 0])  # absolute run of three, padded to a word
        data += bytes([W // 2 - 3, 0, W // 2, 1, 0, 0])
    data = data[:-2] + b"\0\1"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, len(data), 0, 0, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


# --- ICO with a PNG inside ---
def dib_entry(side):
    rows = b"".join(bytes([0, 0, 255, 255]) * side for _ in range(side))
    mask = bytes(((side + 31) // 32) * 4 * side)
    return struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, 0, 0, 0, 0, 0) + rows + mask


def ico(entries):
    """entries: (claimed width, claimed height, data)"""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for cw, ch, data in entries:
        out += struct.pack("<BBBBHHII", cw % 256, ch % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


# --- TIFF, uncompressed strips ---
def tiff(pages=1, width=W, height=H, strip_offset_shift=0, strip_count_shift=0):
    def page(colour_swap):
        rows = b"".join(bytes(c for x in range(width)
                              for c in (pixel(width - 1 - x, y) if colour_swap else pixel(x, y)))
                        for y in range(height))
        return rows
    out = bytearray(b"II*\0" + struct.pack("<I", 0))
    directories = []
    for i in range(pages):
        data = page(i % 2 == 1)
        data_at = len(out)
        out += data
        directories.append((data_at, len(data)))
    first = len(out)
    struct.pack_into("<I", out, 4, first)
    for i, (data_at, length) in enumerate(directories):
        entries = [
            (256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
            (262, 3, 1, 2), (273, 4, 1, data_at + strip_offset_shift), (277, 3, 1, 3),
            (278, 4, 1, height), (279, 4, 1, length + strip_count_shift),
        ]
        # bits per sample is 8,8,8: three values that do not fit the entry
        values_at = len(out) + 2 + 12 * len(entries) + 4
        entries[2] = (258, 3, 3, values_at)
        ifd = struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            ifd += struct.pack("<HHII", tag, kind, count, value)
        next_at = len(out) + len(ifd) + 4 + 6 if i + 1 < pages else 0
        ifd += struct.pack("<I", next_at) + struct.pack("<HHH", 8, 8, 8)
        out += ifd
    return bytes(out)


# --- JPEG headers built by hand: the frame and scans a hostile file claims ---
def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_header(width, height, sampling, progressive=True, scans=1):
    out = b"\xFF\xD8"
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = struct.pack(">BHHB", 8, height, width, len(sampling))
    for i, (h, v) in enumerate(sampling):
        frame += bytes([i + 1, (h << 4) | v, 0])
    out += segment(0xC2 if progressive else 0xC0, frame)
    out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")  # one DC code: category 0
    for _ in range(scans):
        scan = bytes([len(sampling)]) + b"".join(bytes([i + 1, 0]) for i in range(len(sampling)))
        out += segment(0xDA, scan + b"\x00\x00\x00") + b"\x00"
    return out + b"\xFF\xD9"


def webp_vp8x(width, height, riff_extra=0):
    payload = b"VP8X" + struct.pack("<I", 10) + bytes([0, 0, 0, 0])
    payload += struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
    payload += b"VP8L" + struct.pack("<I", 5) + b"\x2f" + struct.pack("<I", 0) + b"\0"
    return b"RIFF" + struct.pack("<I", 4 + len(payload) + riff_extra) + b"WEBP" + payload


def encoded_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "chart.png")
        with open(source, "wb") as f:
            f.write(png(W, H))
        jobs = [
            (["-quality", "90"], "chart-baseline.jpg"),
            (["-quality", "90", "-interlace", "JPEG"], "chart-progressive.jpg"),
            (["-colorspace", "Gray", "-interlace", "JPEG"], "chart-gray-progressive.jpg"),
            (["-quality", "80"], "chart-lossy.webp"),
            (["-define", "webp:lossless=true"], "chart-lossless.webp"),
            ([], "chart.gif"),
            (["-compress", "LZW"], "chart-lzw.tif"),
            (["-define", "tiff:tile-geometry=16x16"], "chart-tiled.tif"),
            (["-endian", "MSB"], "chart-big-endian.tif"),
            (["-compress", "JPEG"], "chart-jpeg-inside.tif"),
            ([], "PNG8:chart-palette.png"),
            (["-colorspace", "CMYK"], "chart-cmyk.jpg"),
        ]
        for options, name in jobs:
            kind, _, file = name.rpartition(":")
            target = (kind + ":" if kind else "") + os.path.join(SEEDS, file)
            subprocess.run(["convert", source] + options + [target], check=True)


def main():
    write(SEEDS, "chart.png", png(W, H))
    write(SEEDS, "chart-16bit.png", png(W, H, depth=16))
    write(SEEDS, "chart-rle8.bmp", bmp_rle(8))
    write(SEEDS, "chart-rle4.bmp", bmp_rle(4))
    write(SEEDS, "chart-rle8-absolute.bmp", bmp_rle8_with_escapes())
    write(SEEDS, "chart-png-inside.ico", ico([(16, 16, dib_entry(16)), (0, 0, png(W, H))]))
    write(SEEDS, "chart.tif", tiff())
    write(SEEDS, "chart-2pages.tif", tiff(pages=2))
    encoded_seeds()

    # Decoder memory: progressive 16384 x 16384 headers of a few hundred bytes.
    write(FAULTS, "jpeg-progressive-16384-rgb.jpg", jpeg_header(16384, 16384, [(1, 1)] * 3))
    write(FAULTS, "jpeg-progressive-16384-cmyk.jpg", jpeg_header(16384, 16384, [(1, 1)] * 4))
    write(FAULTS, "jpeg-progressive-16384-420.jpg",
          jpeg_header(16384, 16384, [(2, 2), (1, 1), (1, 1)]))
    write(FAULTS, "jpeg-progressive-13000-gray.jpg", jpeg_header(13000, 13000, [(1, 1)]))
    # Found by fuzzing: a grey picture decodes grey, then into its four-byte copy.
    write(FAULTS, "jpeg-baseline-16384-gray.jpg",
          jpeg_header(16384, 16384, [(1, 1)], progressive=False))
    write(FAULTS, "jpeg-progressive-2000-scans.jpg",
          jpeg_header(4096, 4096, [(1, 1)], scans=2000))
    write(FAULTS, "jpeg-baseline-65-scans.jpg",
          jpeg_header(64, 64, [(1, 1)], progressive=False, scans=65))
    # Run-length BMP cut after half its rows, and one whose stream never ends its bitmap.
    write(FAULTS, "bmp-rle8-half-rows.bmp", bmp_rle(8)[: len(bmp_rle(8)) - (H // 2) * 6 - 2])
    write(FAULTS, "bmp-rle4-half-rows.bmp", bmp_rle(4)[: len(bmp_rle(4)) - (H // 2) * 6 - 2])
    write(FAULTS, "bmp-rle8-no-end-of-bitmap.bmp", bmp_rle(8, end=False))
    # Icons judged by what they hold.
    huge_png_header = png(32768, 32768, rows=b"", with_iend=True)
    write(FAULTS, "ico-claims-256-holds-32768-png.ico", ico([(0, 0, huge_png_header)]))
    write(FAULTS, "ico-claims-16-holds-120-png.ico",
          ico([(48, 48, dib_entry(48)), (16, 16, png(120, 80))]))
    # Truncation and claimed size of the new kinds.
    good_png = png(W, H)
    write(FAULTS, "png-without-end-chunk.png", png(W, H, with_iend=False))
    write(FAULTS, "png-cut-in-its-data.png", good_png[: len(good_png) // 2])
    write(FAULTS, "png-claims-100000-square.png", png(100000, 100000, rows=b""))
    write(FAULTS, "tiff-strip-outside-the-file.tif", tiff(strip_count_shift=4000))
    write(FAULTS, "tiff-claims-100000-square.tif", tiff_claiming(100000, 100000))
    write(FAULTS, "webp-riff-longer-than-file.webp", webp_vp8x(W, H, riff_extra=4096))
    write(FAULTS, "webp-claims-20000-square.webp", webp_vp8x(20000, 20000))


def tiff_claiming(width, height):
    """A directory claiming a large image whose one strip is a few bytes inside the file."""
    good = bytearray(tiff())
    at = struct.unpack_from("<I", good, 4)[0]
    count = struct.unpack_from("<H", good, at)[0]
    for i in range(count):
        entry = at + 2 + 12 * i
        tag = struct.unpack_from("<H", good, entry)[0]
        if tag == 256:
            struct.pack_into("<I", good, entry + 8, width)
        elif tag == 257:
            struct.pack_into("<I", good, entry + 8, height)
    return bytes(good)


if __name__ == "__main__":
    main()
