#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/loader and fuzz/corpus/listing.

The seeds are the loader's and the listing's edge cases and the refused files that do not
fit the image, in the input layouts described at the top of LoaderTarget.cpp and ListingTarget.cpp.
Run from anywhere; it rewrites the files it owns and leaves others (fuzzer finds) alone."""
import os
import re
import struct

here = os.path.dirname(os.path.abspath(__file__))
ENDINGS = [".prg", ".PRG", ".Prg", "prg", ".xex", ".XEX", ".Xex", "xex",
           ".bin", ".raw", ".prg2", ".lst", "", ".p", "rg", ".xe"]


def loader(ending, answer, data):
    assert len(answer) < 24
    return bytes([ENDINGS.index(ending), len(answer)]) + answer.encode() + bytes(data)


def w(v):
    return list(struct.pack("<H", v))


LOADER = {
    "prg-c000": loader(".prg", "", w(0xC000) + [0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x60]),
    "prg-two-bytes": loader(".PRG", "", w(0xC000)),
    "prg-one-byte": loader(".Prg", "", [0x05]),
    "prg-empty": loader(".prg", "", []),
    "prg-no-dot": loader("prg", "", w(0x0801) + [0x0B, 0x08, 0x0A, 0x00, 0x9E]),
    "prg-top-exact": loader(".prg", "", w(0xFFFE) + [0x20, 0x00]),
    "prg-too-long": loader(".prg", "", w(0xFFFF) + [1, 2, 3]),
    "xex-one-byte": loader(".xex", "", w(0xFFFF) + w(0x2000) + w(0x2000) + [0xEA]),
    "xex-empty-range": loader(".XEX", "", w(0xFFFF) + w(0x2000) + w(0x1FFF)),
    "xex-end-before-start": loader(".xex", "", w(0xFFFF) + w(0x2000) + w(0x1FFE) + [1]),
    "xex-no-marker": loader(".Xex", "", w(0xC000) + [1, 2, 3]),
    "xex-short-segment": loader("xex", "", w(0xFFFF) + w(0x2000) + w(0x2010) + [0xA9]),
    "xex-two-segments": loader(".xex", "", w(0xFFFF) + w(0x3000) + w(0x3002) + [1, 2, 3]
                               + w(0xFFFF) + w(0x4000) + w(0x4000) + [9]),
    "xex-whole-memory": loader(".xex", "", w(0xFFFF) + w(0x0000) + w(0xFFFF) + [0x4C, 0x00, 0xC0]),
    "xex-header-cut": loader(".xex", "", [0xFF, 0xFF, 0x00]),
    "raw-decimal": loader(".bin", "1000", [0xA9, 0x05, 0x60]),
    "raw-hex": loader(".raw", "$1000", [0xEA, 0xEA]),
    "raw-default": loader(".prg2", "0000", [0xEA]),
    "raw-cancelled": loader(".lst", "", [1, 2, 3]),
    "raw-blanks": loader("", "   ", [1, 2]),
    "raw-negative": loader(".bin", "-$10", [1]),
    "raw-above-ffff": loader(".bin", "$10000", [1]),
    "raw-past-top": loader(".bin", "$FFFF", [1, 2]),
    "raw-top-exact": loader(".bin", "$FFFE", [0x20, 0xFF]),
    "raw-binary": loader(".p", "%1010", [0x60]),
    "raw-wraps": loader("rg", "$FFFFFFFF", [1]),
    "raw-letter": loader(".xe", "C000", [1]),
    "raw-tab-sign": loader(".bin", "\t+$c000x", [0x00, 0x10]),
}


def listing(start, end, data=(), marks=(), fill=None, relative=False):
    flags = (start >> 16) & 1
    if relative:
        e = end - start
        assert 0 <= e < 512
        head = [start & 0xFF, (start >> 8) & 0xFF, 0, e & 0xFF, e >> 8, 0]
    else:
        flags |= 2
        head = [start & 0xFF, (start >> 8) & 0xFF, 0, end & 0xFF, (end >> 8) & 0xFF, (end >> 16) & 1]
    if fill is not None:
        flags |= 4
    head[2] = flags
    out = head + [fill or 0, len(marks)]
    for offset, kind, direct in marks:
        out += w(offset) + [kind | (0x80 if direct else 0)]
    return bytes(out + list(data))



# Operand bytes per addressing mode and each opcode's mode, read from the engine's opcode
# table so that every opcode sits in a three-byte slot of its own, padded with NOPs.
MODE_BYTES = [0, 1, 1, 1, 0, 2, 2, 1, 1, 1, 1, 2, 2]
MODE_NAMES = ["Implied", "IndexedIndirectX", "ZeroPage", "Immediate", "Accumulator", "Indirect",
              "Absolute", "Relative", "IndirectIndexedY", "ZeroPageX", "ZeroPageY", "AbsoluteY", "AbsoluteX"]
TABLE = os.path.join(here, "..", "core", "OpcodeTable.cpp")


def opcode_slots():
    modes = {}
    for line in open(TABLE):
        m = re.match(r'\s*\{"[A-Z]{3}", (\w+),.*// \$([0-9A-F]{2})', line)
        if m:
            modes[int(m.group(2), 16)] = MODE_NAMES.index(m.group(1))
    assert len(modes) == 256, len(modes)
    data = []
    for op in range(256):
        n = MODE_BYTES[modes[op]]
        data += [op] + [0x12, 0x34][:n] + [0xEA] * (2 - n)
    return data


# The test fixtures, each under the ending and answer its tests use.
FIXTURES = os.path.join(here, "..", "tests", "fixtures")
for fixture, ending, answer in (("border.prg", ".prg", ""), ("two.xex", ".xex", ""), ("rom.bin", ".bin", "$E000")):
    path = os.path.join(FIXTURES, fixture)
    if os.path.exists(path):
        LOADER["fixture-" + fixture] = loader(ending, answer, open(path, "rb").read())

LISTING = {
    "three-rows": listing(0xC000, 0xC006, [0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x60], relative=True),
    "empty-range": listing(0x1000, 0x1000, [0xEA], relative=True),
    "end-below-start": listing(0x2000, 0x1000, [0xEA]),
    "start-at-top": listing(0x10000, 0x10000),
    "three-bytes-at-fffe": listing(0xFFFE, 0x10000, [0x20, 0x00]),
    "last-byte-at-fffe": listing(0xFFFD, 0xFFFF, [0xEA, 0x4C, 0x00]),
    "whole-space-nop": listing(0, 0x10000, fill=0xEA),
    "whole-space-jmp": listing(0, 0x10000, fill=0x4C),
    "marks": listing(0xC000, 0xC008, [0x41, 0x00, 0xC0, 0x20, 0x7F, 0x1F, 0x80, 0xEA],
                     marks=[(0, 1, False), (1, 2, False), (3, 1, True), (4, 1, False),
                            (5, 1, False), (6, 1, False)], relative=True),
    "word-on-last-address": listing(0x1000, 0x1001, [0x00, 0xC0], marks=[(0, 2, False)], relative=True),
    "word-at-ffff": listing(0xFFFF, 0x10000, [0x34, 0x12], marks=[(0, 2, True)]),
    "branch-back": listing(0xC000, 0xC002, [0xD0, 0xFE], relative=True),
    "branch-wraps-up": listing(0xFFF0, 0xFFF2, [0x10, 0x7F], relative=True),
    "branch-wraps-down": listing(0x0000, 0x0002, [0x30, 0x80]),
    "all-opcodes": listing(0x0000, 0x0300, opcode_slots()),
    "indirect-and-undocumented": listing(0x2000, 0x2005, [0x6C, 0x34, 0x12, 0x03, 0x10], relative=True),
}

# The fixture PRG's program at its load address, as the listing tests see it.
border = os.path.join(FIXTURES, "border.prg")
if os.path.exists(border):
    program = open(border, "rb").read()
    load = program[0] | (program[1] << 8)
    LISTING["fixture-border"] = listing(load, load + len(program) - 2, program[2:], relative=True)

for name, corpus in (("loader", LOADER), ("listing", LISTING)):
    folder = os.path.join(here, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    for seed, data in corpus.items():
        with open(os.path.join(folder, seed), "wb") as f:
            f.write(data)
    print(f"{name}: {len(corpus)} seeds")
