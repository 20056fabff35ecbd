#!/usr/bin/env python3
"""Writes the picture decoder's fuzz seeds to tests/fixtures/fuzz_seeds/image: the tiny valid
pictures of tests/fixtures/images, and copies of them whose headers declare huge sizes."""

import pathlib
import shutil
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
IMAGES = ROOT / "tests" / "fixtures" / "images"
SEEDS = ROOT / "tests" / "fixtures" / "fuzz_seeds" / "image"


def png_sized(png, width, height):
    # IHDR follows the signature; its CRC covers the chunk type and data.
    ihdr = b"IHDR" + struct.pack(">II", width, height) + png[24:29]
    return png[:12] + ihdr + struct.pack(">I", zlib.crc32(ihdr)) + png[33:]


def bmp_sized(bmp, width, height):
    return bmp[:18] + struct.pack("<ii", width, height) + bmp[26:]


def jpeg_sized(jpeg, width, height):
    at = 2
    while at + 9 < len(jpeg) and jpeg[at] == 0xFF:
        if jpeg[at + 1] in (0xC0, 0xC1, 0xC2):
            return jpeg[: at + 5] + struct.pack(">HH", height, width) + jpeg[at + 9 :]
        at += 2 + struct.unpack(">H", jpeg[at + 2 : at + 4])[0]
    raise ValueError("no start of frame")


def webp_lossless_sized(webp, width, height):
    # "VP8L" at 12, its signature byte at 20, then 14 bits each of width - 1 and height - 1.
    bits = struct.unpack("<I", webp[21:25])[0] & 0xF0000000
    bits |= (width - 1) | (height - 1) << 14
    return webp[:21] + struct.pack("<I", bits) + webp[25:]


# libwebp's lossless code for a solid 16 x 8 picture: it spends no bits a pixel, so with its
# sides rewritten it decodes as a whole picture of any size.
SOLID_WEBP = bytes.fromhex(
    "524946461e000000574542505650384c110000002f0fc0010007508f7297a2ff8188e87f0000")


def rle_bmp(width, height):
    # One palette colour and run-length data that ends at once: SDL fills every row with it.
    headers = 14 + 40
    file_header = b"BM" + struct.pack("<IHHI", headers + 6, 0, 0, headers + 4)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, 2, 0, 0, 1, 0)
    return file_header + info + bytes([20, 30, 220, 0]) + b"\x00\x01"


def main():
    shutil.rmtree(SEEDS, ignore_errors=True)
    SEEDS.mkdir(parents=True)
    read = lambda name: (IMAGES / name).read_bytes()
    seeds = {name: read(name) for name in
             ["rgba_4x2.png", "rgb_4x2.jpg", "rgba_4x2.webp", "rgb_4x2.bmp", "rgba_4x2.svg"]}
    seeds["huge_16000.png"] = png_sized(read("rgba_4x2.png"), 16000, 16000)
    seeds["huge_30000.bmp"] = bmp_sized(read("rgb_4x2.bmp"), 30000, 30000)
    seeds["huge_top_down.bmp"] = bmp_sized(read("rgb_4x2.bmp"), 30000, -30000)
    seeds["huge_30000.jpg"] = jpeg_sized(read("rgb_4x2.jpg"), 30000, 30000)
    seeds["huge_16383.webp"] = webp_lossless_sized(read("rgba_4x2.webp"), 16383, 16383)
    seeds["solid_16x8.webp"] = SOLID_WEBP
    seeds["solid_16383.webp"] = webp_lossless_sized(SOLID_WEBP, 16383, 16383)
    seeds["solid_4x2_rle.bmp"] = rle_bmp(4, 2)
    seeds["solid_30000_rle.bmp"] = rle_bmp(30000, 30000)
    seeds["huge_23200.svg"] = (
        b'<svg xmlns="http://www.w3.org/2000/svg" width="23200" height="23200">'
        b'<rect width="10" height="10" fill="red"/></svg>')
    seeds["view_box.svg"] = (
        b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 150">'
        b'<circle cx="75" cy="75" r="60" stroke="#00f" stroke-width="9" fill="none"/>'
        b'<path d="M150 10 C 200 10, 250 140, 290 140 Z" fill="#0a0" opacity="0.5"/></svg>')
    for name, data in seeds.items():
        (SEEDS / name).write_bytes(data)


if __name__ == "__main__":
    main()
