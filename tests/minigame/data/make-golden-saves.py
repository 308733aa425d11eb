#!/usr/bin/env python3
"""Writes the golden save files byte by byte from the published MS-NRBF record layouts, so the
tests check our reader against files that our own writer did not make."""
import struct
import sys
from pathlib import Path

LIST = ("System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
        "Culture=neutral, PublicKeyToken=b77a5c561934e089]]")


def lps(text):
    data = text.encode("utf-8")
    n, out = len(data), bytearray()
    while True:
        group = n & 0x7F
        n >>= 7
        out.append(group | (0x80 if n else 0))
        if not n:
            return bytes(out) + data


def i32(v):
    return struct.pack("<i", v)


def save(class_name, library, score, high, cash, items, size, skin, sound, ids=(1, 2, 3, 4)):
    root, lib, lst, arr = ids
    b = bytearray()
    b += b"\x00" + i32(root) + i32(-1) + i32(1) + i32(0)           # SerializationHeaderRecord
    b += b"\x0c" + i32(lib) + lps(library)                          # BinaryLibrary
    names = ["score", "highScore", "cash", "unlockedSkinItems", "selectedSkinID", "soundSetting"]
    b += b"\x05" + i32(root) + lps(class_name) + i32(len(names))    # ClassWithMembersAndTypes
    for n in names:
        b += lps(n)
    b += bytes([0, 0, 0, 3, 0, 0])                                  # BinaryTypeEnum per member
    b += bytes([8, 8, 11]) + lps(LIST) + bytes([8, 1])              # Int32 Int32 Single, class, Int32 Boolean
    b += i32(lib)
    b += i32(score) + i32(high) + struct.pack("<f", cash)
    b += b"\x09" + i32(lst)                                         # MemberReference
    b += i32(skin) + bytes([1 if sound else 0])
    b += b"\x04" + i32(lst) + lps(LIST) + i32(3)                    # SystemClassWithMembersAndTypes
    for n in ["_items", "_size", "_version"]:
        b += lps(n)
    b += bytes([7, 0, 0]) + bytes([8, 8, 8])
    b += b"\x09" + i32(arr) + i32(size) + i32(size)
    b += b"\x0f" + i32(arr) + i32(len(items)) + bytes([8])          # ArraySinglePrimitive
    for v in items:
        b += i32(v)
    b += b"\x0b"                                                    # MessageEnd
    return bytes(b)


LIB = "TreskCasualGameKit, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"

out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
# A new record as the game first saves it: empty list.
(out / "golden-empty-list.sv").write_bytes(save("PlayerData", LIB, 0, 0, 100.0, [], 0, 0, True))
# A list grown to capacity 4 holding two ids, as a growing list is stored; other ids than ours.
(out / "golden-capacity.sv").write_bytes(
    save("PlayerData", LIB, 0, 37, 12.5, [2, 5, 0, 0], 2, 5, False, ids=(7, 11, 9, -3)))
# The class name carries a namespace and the library is another one.
(out / "golden-namespace.sv").write_bytes(
    save("Brosk.Framework.PlayerData", "Brosk.Minigame, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null",
         3, 250, 1024.25, [1, 2, 3], 3, 3, True))
