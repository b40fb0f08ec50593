#!/usr/bin/python3
"""Writes an HD art pack for the tests: images made with Pillow, the
manifest with Python's json, and for each image the RGBA bytes Pillow reads
back from the written file (the reference the decoder must match).

usage: make_pack.py LAYOUT.json   (see pack_fixture.h for the fields of PackPlan)
"""
import hashlib
import json
import os
import struct
import sys
import zlib

from PIL import Image

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def save_interlaced(img, path):
    """Pillow writes no interlaced PNG: an 8-bit RGBA one, Adam7, by hand."""
    w, h = img.size
    px = img.load()
    raw = b""
    for x0, y0, dx, dy in ADAM7:
        for y in range(y0, h, dy):
            row = b"".join(bytes(px[x, y]) for x in range(x0, w, dx))
            if row:
                raw += b"\0" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 1)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def pattern(w, h, alpha):
    img = Image.new("RGBA", (w, h))
    img.putdata([((x * 37 + 11) & 255, (y * 53 + 7) & 255, (x * y * 13 + 3) & 255,
                  ((x * 29 + y * 31) & 255) if alpha else 255)
                 for y in range(h) for x in range(w)])
    return img


def write_image(path, layout):
    w, h, mode, fmt = layout["width"], layout["height"], layout.get("mode", "RGBA"), layout.get("format", "png") or "png"
    expected = None
    if layout.get("solid", False):
        # Large images quickly: one colour.
        img = Image.new("RGBA", (w, h), (200, 100, 50, 255))
    else:
        img = pattern(w, h, mode in ("RGBA", "LA", "P"))
    if mode == "I;16":
        values = [(x * 1000 + y * 3000) & 0xFFFF for y in range(h) for x in range(w)]
        img = Image.new("I;16", (w, h))
        img.putdata(values)
        expected = b"".join(bytes((v >> 8,) * 3 + (255,)) for v in values)
    elif mode == "P":
        rgb = img.convert("RGB").quantize(colors=16)
        rgb.info["transparency"] = 0
        img = rgb
    elif mode != "RGBA":
        img = img.convert(mode)
    options = {}
    if fmt == "webp":
        options = {"lossless": layout.get("lossless", True), "quality": 80}
    if mode == "P":
        options["transparency"] = 0
    if layout.get("interlaced", False):
        save_interlaced(img, path)
    else:
        img.save(path, format=fmt.upper(), **options)
    if expected is None:
        expected = Image.open(path).convert("RGBA").tobytes()
    return expected


def main():
    layout = json.load(open(sys.argv[1]))
    root = layout["root"]
    os.makedirs(os.path.join(root, "images"), exist_ok=True)
    os.makedirs(os.path.join(root, "expected"), exist_ok=True)
    upper = layout.get("upper_keys", False)
    field = (lambda k: k.upper()) if upper else (lambda k: k)
    images = {}
    for im in layout["images"]:
        fmt = im.get("format", "")
        path = os.path.join(root, "images", im["key"] + "." + (fmt or "png"))
        if fmt == "svg":
            open(path, "wb").write(im.get("svg", "<svg/>").encode())
        elif not im.get("no_file", False):
            expected = write_image(path, im)
            open(os.path.join(root, "expected", im["key"] + ".rgba"), "wb").write(expected)
        data = open(path, "rb").read() if os.path.exists(path) else b""
        if im.get("truncate", 0):
            data = data[: len(data) - im["truncate"]]
            open(path, "wb").write(data)
        digest = hashlib.sha256(data).hexdigest()
        if im.get("bad_sha", False):
            digest = hashlib.sha256(data + b"x").hexdigest()
        entry = {field("width"): im.get("manifest_width", im["width"]),
                 field("height"): im.get("manifest_height", im["height"]),
                 field("sha256"): digest}
        if fmt:
            entry[field("format")] = fmt
        if im.get("sprite_alpha", False):
            entry[field("sprite_alpha")] = True
        images[im["key"]] = entry
    manifest = {field("version"): layout.get("version", 2), field("scale"): 2,
                field("model"): "test", field("images"): images}
    json.dump(manifest, open(os.path.join(root, "manifest.json"), "w"), indent=1)


main()
