#!/usr/bin/python3
"""Cuts the Simplified Chinese face out of a Noto Sans CJK collection.

usage: subset_cjk_font.py <hb-subset> <collection.ttc> <output.otf> <family>

Keeps the characters of GB 2312 (every Chinese character of the app's own
texts and nearly all of what listeners write) and the CJK punctuation and
full-width forms, with the outlines, hints and metrics of the original, and
the layout features of horizontal text. The face gets a family name of its
own so that it never stands in for the system's copy. Characters outside it
fall back to the system's Noto Sans CJK SC.

HarfBuzz's hb-subset does the cut; it cannot rename a face, so the names are
written here, with the standard library only (the Python font tools would
bring scipy, sympy and numpy into the first install for this one step).
"""
import os
import struct
import subprocess
import sys
import tempfile

SOURCE_FAMILY = "Noto Sans CJK SC"
# Horizontal text as Qt shapes it; the other languages' forms (locl) and
# vertical forms would double the glyphs kept.
LAYOUT_FEATURES = "ccmp,liga,calt,rlig,clig,kern,mark,mkmk"
NAME_IDS = "0,1,2,3,4,5,6,13,14"


def characters():
    chars = set()
    for first in range(0xA1, 0xF8):
        for second in range(0xA1, 0xFF):
            try:
                chars.add(ord(bytes([first, second]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    chars.update(range(0x3000, 0x3040))  # CJK symbols and punctuation
    chars.update(range(0xFF01, 0xFF5F))  # full-width forms
    chars.update(range(0xFFE0, 0xFFE7))
    return chars


def tables(data, offset=0):
    """The table directory of the font at offset: {tag: (offset, length)}."""
    count = struct.unpack_from(">H", data, offset + 4)[0]
    found = {}
    for i in range(count):
        tag, _, start, length = struct.unpack_from(">4sIII", data, offset + 12 + 16 * i)
        found[tag.decode("latin-1")] = (start, length)
    return found


def read_names(table):
    """{(platform, encoding, language, name id): text} of a 'name' table."""
    _, count, storage = struct.unpack_from(">HHH", table, 0)
    names = {}
    for i in range(count):
        platform, encoding, language, name_id, length, start = struct.unpack_from(">6H", table, 6 + 12 * i)
        raw = table[storage + start:storage + start + length]
        names[(platform, encoding, language, name_id)] = (
            raw.decode("utf-16-be") if platform in (0, 3) else raw.decode("mac_roman"))
    return names


def write_names(names):
    records = b""
    strings = b""
    for key in sorted(names):
        raw = names[key].encode("utf-16-be" if key[0] in (0, 3) else "mac_roman")
        records += struct.pack(">6H", *key, len(raw), len(strings))
        strings += raw
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def face_index(collection):
    count = struct.unpack_from(">I", collection, 8)[0]
    for index in range(count):
        offset = struct.unpack_from(">I", collection, 12 + 4 * index)[0]
        start, length = tables(collection, offset)["name"]
        names = read_names(collection[start:start + length])
        if names.get((3, 1, 0x409, 1)) == SOURCE_FAMILY:
            return index
    raise SystemExit(f"no {SOURCE_FAMILY} face in the collection")


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def rebuild(font, replaced):
    """The font with the tables in replaced swapped in, checksums made anew."""
    found = tables(font)
    body = {tag: font[start:start + length] for tag, (start, length) in found.items()}
    body.update(replaced)
    head = bytearray(body["head"])
    head[8:12] = b"\0\0\0\0"  # checkSumAdjustment, counted as zero
    body["head"] = bytes(head)
    tags = sorted(body)
    power = 1 << (len(tags).bit_length() - 1)
    header = font[:4] + struct.pack(">HHHH", len(tags), 16 * power, power.bit_length() - 1,
                                    16 * (len(tags) - power))
    offset = len(header) + 16 * len(tags)
    directory = b""
    data = b""
    for tag in tags:
        table = body[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), checksum(table), offset + len(data), len(table))
        data += table + b"\0" * (-len(table) % 4)
    out = bytearray(header + directory + data)
    head_at = offset + sum(len(body[t]) + (-len(body[t]) % 4) for t in tags[:tags.index("head")])
    struct.pack_into(">I", out, head_at + 8, (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    return bytes(out)


def main():
    hb_subset, source, output, family = sys.argv[1:5]
    with open(source, "rb") as f:
        index = face_index(f.read())
    with tempfile.TemporaryDirectory() as work:
        unicodes = os.path.join(work, "unicodes")
        cut = os.path.join(work, "cut.otf")
        with open(unicodes, "w") as f:
            f.write("\n".join(f"{c:04X}" for c in sorted(characters())))
        subprocess.run([hb_subset, f"--face-index={index}", f"--unicodes-file={unicodes}",
                        f"--layout-features={LAYOUT_FEATURES}", f"--name-IDs={NAME_IDS}",
                        f"--output-file={cut}", source], check=True)
        with open(cut, "rb") as f:
            font = f.read()

    start, length = tables(font)["name"]
    names = read_names(font[start:start + length])
    style = names[(3, 1, 0x409, 2)]
    postscript = family.replace(" ", "") + "-" + style
    for key in list(names):
        renamed = {1: family, 3: postscript, 4: f"{family} {style}", 6: postscript}.get(key[3])
        if renamed is not None:
            names[key] = renamed
    with open(output, "wb") as f:
        f.write(rebuild(font, {"name": write_names(names)}))


if __name__ == "__main__":
    main()
