import sys, zlib, struct
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
shade = int(sys.argv[4]) if len(sys.argv) > 4 else 0
plain = bytearray(b'\0' + b'\xff\xff\xff' * w)
for x in range(0, w, 256):
    plain[1 + 3 * x:4 + 3 * x] = bytes((shade, 0, 0))
line = b'\0' + bytes((shade, 0, 0)) * w
c = zlib.compressobj(6)
out = open(path, 'wb')
out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)))
buf = []
for y in range(h):
    buf.append(c.compress(line if y % 256 == 0 else bytes(plain)))
buf.append(c.flush())
out.write(chunk(b'IDAT', b''.join(buf)) + chunk(b'IEND', b''))
