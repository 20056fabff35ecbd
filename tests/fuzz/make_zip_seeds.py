#!/usr/bin/env python3
"""Writes the seed archives of the ZIP reader's fuzz target: a small sound pack and the hostile
shapes an unpacker must survive (names that leave the target, a link entry, a bomb, sizes that
lie, a truncated file). Standard library only.

    make_zip_seeds.py [FOLDER] [--bomb-mib N]

FOLDER defaults to tests/fixtures/fuzz_seeds/zip. The unit tests run it with a large --bomb-mib
for a bomb far over the unpack limits that is still made in a moment.
"""

import argparse
import pathlib
import stat
import struct
import warnings
import zipfile
import zlib

MIB = 1 << 20
LOCAL_HEADER = b"PK\x03\x04"
CENTRAL_HEADER = b"PK\x01\x02"


def pack_members():
    return [
        ("pack.json", b'{"id": "ocean", "name": "Ocean"}'),
        ("images/", b""),
        ("images/whale.png", bytes(range(256)) * 4),
        ("images/wave.jpg", b"\xff\xd8\xff\xe0" + b"wave" * 64),
    ]


def write_zip(path, members, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", compression) as archive:
        for name, data in members:
            archive.writestr(zipfile.ZipInfo(name), data, compress_type=compression)


def patch_u32(data, offset, value):
    data[offset:offset + 4] = struct.pack("<I", value)


def patch_entries(path, *, stated_size, method=None, crc=None):
    """Rewrites header fields of every entry, in its local and its central header alike."""
    with zipfile.ZipFile(path) as archive:
        locals_ = [info.header_offset for info in archive.infolist()]
    data = bytearray(path.read_bytes())
    central = data.index(CENTRAL_HEADER)
    for local in locals_:
        patch_u32(data, local + 22, stated_size)
        patch_u32(data, central + 24, stated_size)
        if method is not None:
            data[local + 8:local + 10] = struct.pack("<H", method)
            data[central + 10:central + 12] = struct.pack("<H", method)
        if crc is not None:
            patch_u32(data, local + 14, crc)
            patch_u32(data, central + 16, crc)
        central = data.find(CENTRAL_HEADER, central + 4)
    path.write_bytes(data)


def zeros_deflated(mib):
    """Raw deflate of mib MiB of zeros without compressing them all: after a full flush the
    compressor starts afresh, so every further MiB compresses to the same bytes."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(MIB)
    first = compressor.compress(block) + compressor.flush(zlib.Z_FULL_FLUSH)
    again = compressor.compress(block) + compressor.flush(zlib.Z_FULL_FLUSH)
    return first + again * (mib - 1) + compressor.flush()


def zeros_crc(mib):
    crc, block = 0, bytes(MIB)
    for _ in range(mib):
        crc = zlib.crc32(block, crc)
    return crc


def write_bomb(path, mib, *, count=1, stated_size=None):
    """count entries of mib MiB of zeros each; stated_size makes them lie about their size."""
    # Stored first, so that the deflate bytes go in as they are; then marked as deflated.
    deflated = zeros_deflated(mib)
    write_zip(path, [(f"zeros{i}.bin", deflated) for i in range(count)], zipfile.ZIP_STORED)
    patch_entries(path, stated_size=mib * MIB if stated_size is None else stated_size,
                  method=zipfile.ZIP_DEFLATED, crc=zeros_crc(mib))


def write_link(path):
    with zipfile.ZipFile(path, "w") as archive:
        link = zipfile.ZipInfo("pics")
        link.create_system = 3  # Unix, so that the mode in the high bits counts
        link.external_attr = (stat.S_IFLNK | 0o777) << 16
        archive.writestr(link, "/tmp")
        archive.writestr("pics/x.png", b"through the link")
        archive.writestr("kept.txt", b"kept")


def write_nul_name(path):
    write_zip(path, [("nulX../../escaped.txt", b"nul")], zipfile.ZIP_STORED)
    data = path.read_bytes().replace(b"nulX", b"nul\0")
    path.write_bytes(data)


def write_seeds(folder, bomb_mib):
    warnings.filterwarnings("ignore", "Duplicate name")  # wanted here
    folder.mkdir(parents=True, exist_ok=True)
    write_zip(folder / "pack.zip", pack_members())
    slip = ["../x.txt", "/abs.txt", "C:\\x.txt", "C:/x.txt", "a\\b.txt", "a//b.txt", "./c.txt",
            "sub/../../up.txt", "sub/../kept.txt", "", "ok.txt"]
    write_zip(folder / "slip.zip", [(name, b"slip") for name in slip])
    write_link(folder / "link.zip")
    write_bomb(folder / "bomb.zip", bomb_mib)
    write_bomb(folder / "hidden_bomb.zip", bomb_mib, stated_size=1024)
    write_bomb(folder / "liars.zip", 1, count=4, stated_size=1024)
    write_zip(folder / "claims.zip", [("a", b"claims 500 MiB")], zipfile.ZIP_STORED)
    patch_entries(folder / "claims.zip", stated_size=500 * MIB)
    write_nul_name(folder / "nul.zip")
    write_zip(folder / "many.zip", [(f"p{i}.png", b"") for i in range(100)])
    write_zip(folder / "deep.zip", [("d/" * 200 + "x.txt", b"deep"), ("same", b"1"),
                                    ("same", b"2"), ("same/x", b"under a file")])
    whole = (folder / "pack.zip").read_bytes()
    (folder / "truncated.zip").write_bytes(whole[:len(whole) * 2 // 3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default = pathlib.Path(__file__).resolve().parents[1] / "fixtures/fuzz_seeds/zip"
    parser.add_argument("folder", nargs="?", type=pathlib.Path, default=default)
    parser.add_argument("--bomb-mib", type=int, default=4, choices=range(2, 4096),  # a 32-bit size
                        metavar="N")
    args = parser.parse_args()
    write_seeds(args.folder, args.bomb_mib)


if __name__ == "__main__":
    main()
