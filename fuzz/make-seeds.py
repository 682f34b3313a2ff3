#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/loader, fuzz/corpus/listing and fuzz/corpus/source.

The seeds are the loader's and the listing's edge cases and the refused files that do not
fit the image, and the source writer's ranges, names, remarks, hints, tables and options, in the
input layouts described at the top of LoaderTarget.cpp, ListingTarget.cpp and SourceTarget.cpp.
Run from anywhere; it rewrites the files it owns and leaves others (fuzzer finds) alone."""
import os
import re
import struct

here = os.path.dirname(os.path.abspath(__file__))
ENDINGS = [".prg", ".PRG", ".Prg", "prg", ".xex", ".XEX", ".Xex", "xex",
           ".bin", ".raw", ".prg2", ".lst", "", ".p", "rg", ".xe", ".d64", ".d71", ".d81", ".t64", ".crt", ".atr",
           ".dsk", ".do", ".po", ".ssd", ".dsd"]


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
TABLE = os.path.join(here, "..", "core", "listing", "OpcodeTable.cpp")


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


def disk_sector(link, entries):
    """One sector that the fuzz target repeats over a whole disk image: its link, then its
    directory entries (type, first track and sector, name, blocks), which a file's chain reads
    as data too."""
    sector = bytearray(256)
    sector[0:2] = bytes(link)
    for slot, (kind, track, sec, name, blocks) in enumerate(entries):
        at = slot * 32
        sector[at + 2:at + 5] = bytes([kind, track, sec])
        sector[at + 5:at + 21] = name.encode().ljust(16, b"\xa0")
        sector[at + 30:at + 32] = struct.pack("<H", blocks)
    return bytes(sector)


def tape(entries):
    """A T64 tape: the header and one entry per (start, end, bytes, name)."""
    head = bytearray(b"C64 tape image file".ljust(32, b"\0"))
    head += struct.pack("<HHH", 0x0101, len(entries), len(entries)) + bytes(2) + b"SEEDS".ljust(24)
    offset = 64 + 32 * len(entries)
    body = b""
    for start, end, data, name in entries:
        head += bytes([1, 0x82]) + struct.pack("<HH", start, end) + bytes(2) + struct.pack("<I", offset + len(body))
        head += bytes(4) + name.encode().ljust(16)
        body += bytes(data)
    return bytes(head) + body


def cartridge(kind, chips):
    """A CRT file: the header and one CHIP packet per (bank, address, bytes)."""
    head = b"C64 CARTRIDGE   " + struct.pack(">IHHBB", 0x40, 0x0100, kind, 0, 0) + bytes(6) + b"SEEDS".ljust(32, b"\0")
    for bank, address, data in chips:
        head += b"CHIP" + struct.pack(">IHHHH", 16 + len(data), 0, bank, address, len(data)) + bytes(data)
    return head


# Two sectors that alternate over the whole image: a directory block at the even sector
# indexes and the header at the odd ones (track 18 sector 0 of a 1541 disk is sector 357), or
# the other way round for a D81 (track 40 sector 0 is sector 1560).
def disk(header_odd, header_link, entries):
    directory = disk_sector([0, 0xFF], entries)
    header = disk_sector(header_link, [])
    return list(directory + header if header_odd else header + directory)


FILES = [(0x82, 17, 0, "GAME", 1), (0x81, 17, 0, "NOTES", 1)]
LOADER.update({
    "d64-two-files": loader(".d64", "$1000", [0] + disk(True, [18, 1], FILES)),
    "d64-40-errors": loader(".d64", "", [3] + disk(True, [18, 1], FILES[:1])),
    "d64-directory-loop": loader(".d64", "", [0] + list(disk_sector([18, 1], [(0x82, 17, 0, "GAME", 1)]))),
    "d64-chain-loop": loader(".d64", "", [1] + list(disk_sector([17, 0], [(0x82, 17, 0, "GAME", 1)]))),
    "d64-outside": loader(".d64", "", [0] + disk(True, [18, 1], [(0x82, 36, 0, "GAME", 1)])),
    "d71-second-side": loader(".d71", "", [0] + disk(True, [18, 1], [(0x82, 53, 2, "GAME", 1)])),
    "d81-one-file": loader(".d81", "", [0] + disk(False, [40, 3], [(0x82, 41, 0, "GAME", 1)])),
    "t64-two": loader(".t64", "", tape([(0x0801, 0x0804, [0xA9, 1, 0x60], "ONE"), (0xC000, 0xC3C6, [0xEA, 0x60], "TWO")])),
    "t64-past-top": loader(".t64", "", tape([(0xFFFE, 0xFFF0, [0xA9, 1, 0x60], "TOP")])),
    "crt-two-banks": loader(".crt", "", cartridge(5, [(0, 0x8000, [0xEA] * 64), (1, 0xA000, [0x60] * 32)])),
    "crt-cut": loader(".crt", "", cartridge(0, [(0, 0x8000, [0xEA] * 64)])[:-3]),
})

def atr(sectors, dos_files=(), boot=(0, 2, 0x00, 0x07, 0x0C, 0x07, 0x60)):
    """An ATR image of `sectors` sectors of 128 bytes: its boot sector's header, and with
    dos_files the DOS 2 VTOC and one directory entry and chain per (name, flags, chain, bytes),
    each file's number its place."""
    data = bytearray(sectors * 128)
    data[0:len(boot)] = bytes(boot)
    at = lambda sector: (sector - 1) * 128
    if dos_files:
        data[at(360)] = 2
    for number, (name, flags, chain, body) in enumerate(dos_files):
        entry = at(361) + number * 16
        data[entry:entry + 5] = bytes([flags]) + struct.pack("<HH", len(chain), chain[0])
        data[entry + 5:entry + 16] = name.encode().ljust(11)
        pieces = [body[i:i + 125] for i in range(0, len(body), 125)] or [b""]
        for i, sector in enumerate(chain):
            piece = pieces[i] if i < len(pieces) else b""
            link = chain[i + 1] if i + 1 < len(chain) else 0
            data[at(sector):at(sector) + len(piece)] = piece
            data[at(sector) + 125:at(sector) + 128] = bytes([number << 2 | link >> 8, link & 0xFF, len(piece)])
    size = len(data) // 16
    return b"\x96\x02" + struct.pack("<HHB", size & 0xFFFF, 128, size >> 16) + bytes(9) + bytes(data)


XEX = bytes([0xFF, 0xFF, 0x00, 0x20, 0x02, 0x20, 0xA9, 0x01, 0x60, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20])
LOADER.update({
    "xex-run": loader(".xex", "", XEX),
    "xex-overlap": loader(".xex", "", XEX + bytes([0x01, 0x20, 0x01, 0x20, 0xEA])),
    "atr-dos": loader(".atr", "", atr(368, [("GAME    XEX", 0x42, [4, 5], XEX * 10)])),
    "atr-chain-loop": loader(".atr", "", atr(368, [("GAME    XEX", 0x42, [4, 4], XEX)])),
    "atr-boot": loader(".atr", "", atr(4)),
})


# One track of an Apple II disk that the fuzz target repeats over a whole image. DOS 3.3: the
# VTOC in sector 0 names the catalog in sector 15, whose one file "HELLO" has its list in
# sector 1 of the next track and its data (a B file's header, LDA #1, RTS) in sector 2.
def dos33_track(list_link=(0, 0)):
    track = bytearray(16 * 256)
    track[1:3] = bytes([17, 15])
    track[0x34:0x38] = bytes([35, 16, 0x00, 0x01])
    catalog = 15 * 256
    entry = catalog + 0x0B
    track[entry:entry + 3] = bytes([18, 1, 0x04])
    track[entry + 3:entry + 33] = bytes(c | 0x80 for c in b"HELLO".ljust(30))
    track[entry + 0x21] = 2
    track[256 + 1:256 + 3] = bytes(list_link)
    track[256 + 0x0C:256 + 0x0E] = bytes([18, 2])
    track[512:512 + 7] = bytes(w(0x6000) + w(3) + [0xA9, 0x01, 0x60])
    return bytes(track)


# Eight ProDOS blocks: the volume directory at block 2 holds "HELLO", a seedling BIN file at
# block 3, and "GAMES", a subdirectory at block 4 holding "LOADER", a sapling SYS file whose
# index at block 5 names blocks 6 and 7.
def prodos_blocks(directory_link=0):
    blocks = bytearray(8 * 512)

    def name(at, storage, text):
        blocks[at] = storage << 4 | len(text)
        blocks[at + 1:at + 1 + len(text)] = text.encode()

    def entry(block, slot, storage, kind, text, key, used, eof, aux):
        at = block * 512 + 4 + slot * 0x27
        name(at, storage, text)
        blocks[at + 0x10] = kind
        blocks[at + 0x11:at + 0x18] = struct.pack("<HHHB", key, used, eof & 0xFFFF, eof >> 16)
        blocks[at + 0x1F:at + 0x21] = w(aux)

    for block, storage, text in ((2, 0xF, "SEEDS"), (4, 0xE, "GAMES")):
        name(block * 512 + 4, storage, text)
        blocks[block * 512 + 4 + 0x1F:block * 512 + 4 + 0x21] = bytes([0x27, 0x0D])
    blocks[2 * 512 + 2:2 * 512 + 4] = w(directory_link)
    blocks[2 * 512 + 4 + 0x25:2 * 512 + 4 + 0x27] = w(280)
    entry(2, 1, 0x1, 0x06, "HELLO", 3, 1, 3, 0x6000)
    entry(2, 2, 0xD, 0x0F, "GAMES", 4, 1, 512, 0)
    entry(4, 1, 0x2, 0xFF, "LOADER", 5, 3, 600, 0x2000)
    blocks[3 * 512:3 * 512 + 3] = bytes([0xA9, 0x01, 0x60])
    blocks[5 * 512:5 * 512 + 2] = bytes([6, 7])
    blocks[6 * 512:6 * 512 + 3] = bytes([0xA2, 0x02, 0x60])
    return bytes(blocks)


# The same track in DOS order: each order numbers the track's physical sectors its own way.
def in_dos_order(track):
    dos_physical = [0, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 15]
    prodos_physical = [0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15]
    out = bytearray(len(track))
    for prodos, physical in enumerate(prodos_physical):
        dos = dos_physical.index(physical)
        out[dos * 256:(dos + 1) * 256] = track[prodos * 256:(prodos + 1) * 256]
    return bytes(out)


# A DFS catalogue of one side, each (directory, name, load, exec, bytes, start sector), then
# the files' sectors; cut to the last.
def dfs(files):
    names = bytearray(b"SEEDS".ljust(8) + bytes(248))
    facts = bytearray(256)
    facts[5] = 8 * len(files)
    facts[6:8] = bytes([0x01, 0x90])
    body = bytearray()
    for slot, (directory, text, load, run, data, start) in enumerate(files):
        names[8 + 8 * slot:16 + 8 * slot] = text.encode().ljust(7) + directory.encode()
        packed = ((run >> 16) & 3) << 6 | ((len(data) >> 16) & 3) << 4 | ((load >> 16) & 3) << 2 | (start >> 8) & 3
        facts[8 + 8 * slot:16 + 8 * slot] = struct.pack("<HHHBB", load & 0xFFFF, run & 0xFFFF, len(data) & 0xFFFF, packed, start & 0xFF)
        end = (start - 2) * 256 + len(data)
        body.extend(bytes(max(0, end - len(body))))
        body[(start - 2) * 256:end] = bytes(data)
    return bytes(names + facts + body)


LOADER.update({
    "dsk-dos33": loader(".dsk", "", [0] + list(dos33_track())),
    "dsk-dos33-list-loop": loader(".dsk", "", [0] + list(dos33_track((18, 1)))),
    "po-prodos": loader(".po", "", [0] + list(prodos_blocks())),
    "po-prodos-800k": loader(".po", "", [3] + list(prodos_blocks())),
    "po-directory-loop": loader(".po", "", [0] + list(prodos_blocks(2))),
    "do-prodos-dos-order": loader(".do", "", [0] + list(in_dos_order(prodos_blocks()))),
    "ssd-two-files": loader(".ssd", "", dfs([("$", "GAME", 0x1900, 0x1903, [0xEA, 0xEA, 0xEA, 0x60], 2),
                                             ("B", "DATA", 0x3000, 0, [0x11] * 300, 3)])),
    "ssd-cut": loader(".ssd", "", dfs([("$", "GAME", 0x1900, 0x1900, [0x60] * 600, 2)])[:-100]),
    "dsd-two-sides": loader(".dsd", "", dfs([("$", "GAME", 0x1900, 0x1900, [0x60], 2)]).ljust(2560, b"\0")
                            + dfs([("$", "OTHER", 0x2000, 0x2000, [0x60], 2)])),
})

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


FORMATS = ["ca65", "acme", "64tass", "dasm", "xa"]
CHARSETS = ["ascii", "petscii", "atascii", "apple2", "screen"]
MACHINES = ["c64", "atari", "vic20", "c128", "pet", "plus4", "apple2", "nes", "bbc", "a2600"]
MARK, NAME, REMARK, COMMENT, HINT, SPLIT, WORDS, POINTER, ADDRESS_WORD, HEADER = range(10)


def source(start, end, image=(), records=(), fmt="ca65", fill=None, trace=False, words=False,
           header=False, screen=False, machine=None, include=False, xref=False, machine_first=False,
           absolute=False, charset="ascii"):
    """An input of SourceTarget.cpp's layout; records are (kind, a, x, y)."""
    flags = (start >> 16) & 1 | 2
    flags |= (4 if fill is not None else 0) | (8 if trace else 0) | (16 if words else 0)
    flags |= (32 if header else 0) | (64 if screen else 0) | (128 if machine else 0)
    b5 = (end >> 16) & 1 | FORMATS.index(fmt) << 1 | (16 if include else 0) | (32 if xref else 0)
    b5 |= (64 if machine_first else 0) | (128 if absolute else 0)
    b6 = CHARSETS.index(charset) | (MACHINES.index(machine) << 3 if machine else 0)
    out = [start & 0xFF, (start >> 8) & 0xFF, flags, end & 0xFF, (end >> 8) & 0xFF, b5, b6, fill or 0,
           len(records)]
    for kind, a, x, y in records:
        out += [kind] + w(a & 0xFFFF) + [x, y]
    return bytes(out + list(image))


# A C64 program at $C000: text printed by a loop, an IRQ handler installed from two immediate
# loads, a table of words, bytes after it.
PROGRAM = ([0xA2, 0x00, 0xBD, 0x20, 0xC0, 0xF0, 0x06, 0x20, 0xD2, 0xFF, 0xE8, 0xD0, 0xF5,
            0xA9, 0x30, 0xA2, 0xC0, 0x8D, 0x14, 0x03, 0x8E, 0x15, 0x03, 0x4C, 0x17, 0xC0]
           + [0x00] * 6 + list(b"HELLO WORLD") + [0x00] * 5
           + [0xEE, 0x20, 0xD0, 0x4C, 0x31, 0xEA, 0x30, 0xC0, 0x00, 0xC0, 0x07, 0x07, 0x07, 0x07])
# A load that two address pairs share (lda #$0D / ldx #$10 / ldy #$10 / jsr $FFD2 / rts ...).
SHARED_LOAD = [0xA9, 0x0D, 0xA2, 0x10, 0xA0, 0x10, 0x20, 0xD2, 0xFF, 0x60, 0xEA, 0xEA, 0xAD, 0x34, 0x12,
               0xEA, 0x60, 0x00]
NAMES = [(NAME, 0x0002, 2, 0x80 | 19), (NAME, 0x00FF, 0, 0x80 | 0), (NAME, 0xD020, 0xF1, 0x80 | 0x20 | 1),
         (NAME, 0xFFD2, 1, 0x80 | 25), (NAME, 0x0000, 3, 5), (NAME, 0x0003, 40, 27),
         (NAME, 0x0010, 1, 28), (NAME, 0x0020, 1, 13), (NAME, 0x0021, 1, 14), (NAME, 0x0022, 1, 11),
         (NAME, 0xFFFF, 0xFF, 0x80 | 0x40 | 29), (NAME, 0x0030, 1, 20), (NAME, 0x0036, 4, 22)]
REMARKS = [(REMARK, 0, 2, 0), (REMARK, 3, 6, 0), (REMARK, 5, 12, 0), (COMMENT, 0, 3, 0), (COMMENT, 9, 12, 0),
           (COMMENT, 9, 7, 0), (HEADER, 0, 9, 0), (HEADER, 0, 12, 0)]
TABLES = [(MARK, 0x36, 2, 3), (MARK, 0x3A, 1, 3), (SPLIT, 0x3A, 0x3F, 2), (WORDS, 0x36, 0x82, 0),
          (POINTER, 0x0E, 2, 0x10), (ADDRESS_WORD, 0x36, 0, 0), (HINT, 0x20, 11, 0), (HINT, 0x2C, 3, 1)]

# Text a loop copies to the C64's screen (lda msg,x / sta $0400,x), in screen codes.
SCREEN_COPY = [0xA2, 0x00, 0xBD, 0x10, 0xC0, 0x9D, 0x00, 0x04, 0xE8, 0xE0, 0x05, 0xD0, 0xF5, 0x60, 0xEA, 0xEA,
               0x08, 0x05, 0x0C, 0x0C, 0x0F]
# The range's end built of two immediate loads and stored as a pointer.
END_PAIR = [0xA9, 0x0B, 0xA2, 0x10, 0x85, 0xFB, 0x86, 0xFC, 0x60, 0x00, 0x00]

SOURCE = {
    "screen-copy": source(0xC000, 0xC000 + len(SCREEN_COPY), SCREEN_COPY, screen=True, trace=True, machine="c64",
                          charset="petscii", fmt="acme"),
    "end-pair": source(0x1000, 0x1000 + len(END_PAIR), END_PAIR, records=[(NAME, 0x00FB, 2, 0x80 | 19)]),
    "empty-range": source(0x1000, 0x1000, [0xEA]),
    "start-at-top": source(0x10000, 0x10000, trace=True),
    "last-byte": source(0xFFFF, 0x10000, [0x20], xref=True, include=True),
    "jsr-cut-at-top": source(0xFFF8, 0x10000, [0xA9, 0x00, 0x20, 0xF8, 0xFF, 0x4C, 0x00, 0x20],
                             records=[(NAME, 0xFFFE, 2, 0x80 | 0)], trace=True, xref=True),
    "whole-space-jsr": source(0, 0x10000, fill=0x20, xref=True, records=[(NAME, 0x2020, 1, 0x80)]),
    "whole-space-traced": source(0, 0x10000, fill=0xA9, trace=True, words=True, machine="c64"),
    "whole-space-text": source(0, 0x10000, fill=0x41, records=[(MARK, 0, 1, 0xFF)], charset="petscii"),
    "shared-load": source(0x1000, 0x1012, SHARED_LOAD, fmt="acme"),
    "shared-load-traced": source(0x1000, 0x1012, SHARED_LOAD, trace=True, xref=True, machine="c64"),
    "names-in-zero-page": source(0x0000, 0x0040, PROGRAM, records=NAMES, xref=True),
    "tables": source(0xC000, 0xC000 + len(PROGRAM), PROGRAM, records=TABLES, words=True, fmt="64tass"),
}
for i, fmt in enumerate(FORMATS):
    SOURCE["program-" + fmt] = source(0xC000, 0xC000 + len(PROGRAM), PROGRAM, fmt=fmt, trace=True, words=True,
                                      header=True, screen=True, machine="c64", include=i % 2 == 1, xref=True,
                                      records=NAMES + REMARKS, charset="petscii", absolute=True)
for i, charset in enumerate(CHARSETS):
    SOURCE["text-" + charset] = source(0x2000, 0x2000 + len(PROGRAM), PROGRAM, fmt=FORMATS[i], charset=charset,
                                       records=TABLES + [(MARK, 0x1A, 1, 0x1F)])
for i, machine in enumerate(MACHINES):
    SOURCE["machine-" + machine] = source(0x1000, 0x1000 + len(PROGRAM), PROGRAM, fmt=FORMATS[i % 5], trace=True,
                                          machine=machine, machine_first=i % 2 == 0, xref=True, words=True)

for name, corpus in (("loader", LOADER), ("listing", LISTING), ("source", SOURCE)):
    folder = os.path.join(here, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    for seed, data in corpus.items():
        with open(os.path.join(folder, seed), "wb") as f:
            f.write(data)
    print(f"{name}: {len(corpus)} seeds")
