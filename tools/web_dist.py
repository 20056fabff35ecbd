#!/usr/bin/env python3
"""Puts the web build's page together:

    web_dist.py BUILD_DIR SHELL_DIR OUT_DIR

The game's three files (BUILD_DIR/marbleton.js, .wasm, .data) get their content's hash in
their names, so that hosts may keep them for a year and the service worker never serves a
stale one. The page's meta tag gets those names and sizes, the service worker its list of
files and a build id. Every text or game file is also written brotli- and gzip-compressed
beside itself (NAME.br, NAME.gz) for hosts that serve precompressed files.
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

GAME_FILES = {"js": "marbleton.js", "wasm": "marbleton.wasm", "data": "marbleton.data"}
SHELL_FILES = ["index.html", "page.js", "page.css", "sw.js", "manifest.webmanifest"]
ICONS = ["icon-192.png", "icon-512.png"]
COMPRESSED = {".js", ".wasm", ".data", ".html", ".css", ".webmanifest"}  # sw.js included


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def main(build, shell, out):
    build, shell, out = pathlib.Path(build), pathlib.Path(shell), pathlib.Path(out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)

    names, sizes = {}, {}
    for kind, name in GAME_FILES.items():
        data = (build / name).read_bytes()
        stem, suffix = name.split(".")
        names[kind] = f"{stem}.{content_hash(data)}.{suffix}"
        sizes[kind] = len(data)
        (out / names[kind]).write_bytes(data)
    for icon in ICONS:
        shutil.copyfile(build / "icons" / icon, out / icon)

    page_files = dict(names, sizes=sizes)
    for name in SHELL_FILES:
        text = (shell / name).read_text(encoding="utf-8")
        if name == "index.html":
            text = text.replace("MARBLETON_FILES", json.dumps(page_files).replace('"', "&quot;"))
        (out / name).write_text(text, encoding="utf-8")

    # The build id covers every file the worker keeps, so that any change makes a new cache.
    precache = [n for n in SHELL_FILES if n != "sw.js"] + ICONS + list(names.values())
    digest = hashlib.sha256()
    for name in sorted(precache):
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    worker = (out / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("MARBLETON_BUILD", digest.hexdigest()[:12])
    worker = worker.replace("MARBLETON_PRECACHE", json.dumps(precache))
    (out / "sw.js").write_text(worker, encoding="utf-8")

    for path in sorted(out.iterdir()):
        if path.suffix in COMPRESSED:
            data = path.read_bytes()
            (out / (path.name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
            subprocess.run(["brotli", "-f", "-q", "11", "-o", str(path) + ".br", str(path)],
                           check=True)
    print(json.dumps(page_files))


if __name__ == "__main__":
    main(*sys.argv[1:])
