#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the enhanced metafiles of the memory figures (bench/memory.sh):
#   make_hostile_emf.py PATH patterns COUNT      COUNT pattern brushes of 1024 x 1024 each, made
#                                                from a few bytes of run-length bits
#   make_hostile_emf.py PATH filled SIDE         one red rectangle over SIDE x SIDE pixels
#   make_hostile_emf.py PATH zigzag SIDE COUNT POINTS
#                                                COUNT polygons of POINTS tall zig-zag edges
import struct
import sys


def words(*values):
    return b''.join(struct.pack('<I', v & 0xFFFFFFFF) for v in values)


def record(kind, fields=b''):
    fields += b'\0' * (-len(fields) % 4)
    return words(kind, 8 + len(fields)) + fields


def metafile(side, records):
    body = b''.join(records)
    end = words(14, 20, 0, 16, 20)
    frame = (0, 0, round(side * 2540 / 96), round(side * 2540 / 96))
    header = (words(1, 108, 0, 0, side - 1, side - 1, *frame, 0x464D4520, 0x10000,
                    108 + len(body) + len(end), len(records) + 2) + struct.pack('<HH', 1024, 0) +
              words(0, 0, 0, 1024, 768, 270, 203, 0, 0, 0, 270000, 203000))
    return header + body + end


def red_brush_and_no_pen():
    return [record(39, words(1, 0, 0x0000FF, 0)), record(37, words(1)),
            record(37, words(0x80000008))]


def main():
    path, kind = sys.argv[1], sys.argv[2]
    if kind == 'patterns':
        count = int(sys.argv[3])
        info = (words(40, 1024, 1024) + struct.pack('<HH', 1, 8) + words(1) + b'\0' * 12 +
                words(2, 0) + bytes.fromhex('0000ff00ffffff00'))
        end_of_bitmap = b'\0\1'
        records = [record(37, words(0x80000008))]
        for i in range(1, count + 1):
            records.append(record(94, words(i, 0, 32, len(info), 32 + len(info),
                                            len(end_of_bitmap)) + info + end_of_bitmap))
        for i in range(1, count + 1, max(1, count // 50)):
            records += [record(37, words(i)), record(43, words(0, 0, 20, 20))]
        data = metafile(60, records)
    elif kind == 'filled':
        side = int(sys.argv[3])
        data = metafile(side, red_brush_and_no_pen() + [record(43, words(0, 0, side, side))])
    elif kind == 'zigzag':
        side, count, points = (int(a) for a in sys.argv[3:6])
        records = red_brush_and_no_pen()
        for _ in range(count):
            fields = words(0, 0, side, side, points)
            for i in range(points):
                fields += words(i * side // points, 0 if i % 2 == 0 else side - 1)
            records.append(record(3, fields))
        data = metafile(side, records)
    else:
        sys.exit('usage: make_hostile_emf.py PATH patterns COUNT | filled SIDE | '
                 'zigzag SIDE COUNT POINTS')
    with open(path, 'wb') as out:
        out.write(data)


main()
