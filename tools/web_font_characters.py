#!/usr/bin/env python3
"""Prints the characters the game can show, as a pyftsubset --unicodes list: every
character that the game's sources hold, as UTF-8 or as \\u escapes (the bullets, dashes and
stars of its labels), and the scripts the names and titles from the service are most often
written in (Latin with its extensions, Greek, Cyrillic, common punctuation and the euro sign).

    web_font_characters.py FOLDER...
"""
import pathlib
import re
import sys

SUFFIXES = {".cpp", ".hpp"}
ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")


def main(folders):
    points = set(range(0x20, 0x7F)) | set(range(0xA0, 0x250))  # Latin, Latin-1, Extended-A/B
    points |= set(range(0x370, 0x400)) | set(range(0x400, 0x500))  # Greek, Cyrillic
    points |= set(range(0x2010, 0x2028)) | set(range(0x2030, 0x205F)) | {0x20AC}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in SUFFIXES:
                text = path.read_text(encoding="utf-8")
                points.update(ord(c) for c in text if ord(c) > 0x7F)
                points.update(int(m.group(1) or m.group(2), 16) for m in ESCAPE.finditer(text))
    print(",".join(f"U+{p:04X}" for p in sorted(points)))


if __name__ == "__main__":
    main(sys.argv[1:])
