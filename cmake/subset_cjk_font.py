#!/usr/bin/python3
"""Cuts the Simplified Chinese face out of a Noto Sans CJK collection.

usage: subset_cjk_font.py <collection.ttc> <output.otf> <family>

Keeps the characters of GB 2312 (every Chinese character of the app's own
texts and nearly all of what listeners write) and the CJK punctuation and
full-width forms, with the outlines, hints and metrics of the original, and
the layout features of horizontal text. The face gets a family name of its
own so that it never stands in for the system's copy. Characters outside it
fall back to the system's Noto Sans CJK SC.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection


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


def main():
    source, output, family = sys.argv[1:4]
    collection = TTCollection(source)
    font = next(f for f in collection.fonts if f["name"].getDebugName(1) == "Noto Sans CJK SC")
    style = font["name"].getDebugName(2)

    options = subset.Options()
    # Horizontal text as Qt shapes it; the other languages' forms (locl) and
    # vertical forms would double the glyphs kept.
    options.layout_features = ["ccmp", "liga", "calt", "rlig", "clig", "kern", "mark", "mkmk"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters())
    subsetter.subset(font)

    postscript = family.replace(" ", "") + "-" + style
    names = font["name"]
    for record in list(names.names):
        if record.nameID == 1:
            names.setName(family, 1, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            names.setName(postscript, 3, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 4:
            names.setName(f"{family} {style}", 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(postscript, 6, record.platformID, record.platEncID, record.langID)
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    cff.fontNames = [postscript]
    top.FamilyName = family
    top.FullName = f"{family} {style}"
    font.save(output)


if __name__ == "__main__":
    main()
