#!/usr/bin/env python3
"""Writes an AVI whose frames change size in the middle, as an editor that
joins two clips without scaling them writes one: the headers and the first
half of the frames of FIRST, then the second half of the frames of SECOND
(same codec, same rate, another picture size), with an index of them all.
    splice_avi.py FIRST.avi SECOND.avi OUT.avi"""
import struct
import sys


def chunks(data, begin, end):
    while begin + 8 <= end:
        cid, size = data[begin:begin + 4], struct.unpack("<I", data[begin + 4:begin + 8])[0]
        yield cid, begin, size
        begin += 8 + size + (size & 1)


def parts(path):
    data = open(path, "rb").read()
    head, frames = None, []
    for cid, at, size in chunks(data, 12, len(data)):
        if cid == b"LIST" and data[at + 8:at + 12] == b"hdrl":
            head = data[at:at + 8 + size + (size & 1)]
        if cid == b"LIST" and data[at + 8:at + 12] == b"movi":
            frames = [data[c:c + 8 + s + (s & 1)] for i, c, s in chunks(data, at + 12, at + 8 + size)
                      if i.endswith(b"dc") or i.endswith(b"db")]
    if head is None or not frames:
        sys.exit("%s: no header list or no video frames" % path)
    return head, frames


def main():
    head, first = parts(sys.argv[1])
    _, second = parts(sys.argv[2])
    frames = first[:len(first) // 2] + second[len(second) // 2:]
    movi, index, offset = b"movi", b"", 4
    for f in frames:
        # every frame a key frame (MJPEG's are), its offset from 'movi'
        index += f[:4] + struct.pack("<III", 0x10, offset, struct.unpack("<I", f[4:8])[0])
        movi += f
        offset += len(f)
    body = b"AVI " + head + b"LIST" + struct.pack("<I", len(movi)) + movi + b"idx1" + struct.pack("<I", len(index)) + index
    open(sys.argv[3], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)


main()
