"""Pillow's reading of a PNG file as raw bytes: mode, size, then pixels."""
import sys

from PIL import Image

im = Image.open(sys.argv[1])
im.load()
sys.stdout.write(f"{im.mode} {im.size[0]} {im.size[1]} {im.tobytes().hex()}\n")
