"""The SSF1 save container as Python's own zlib, json and hashlib write it, with
nothing of the program's: the outside reference that the tests check the codec
against and that the codec's benchmark is timed against. Imported by both
(sys.path gets this folder)."""

import hashlib
import json
import struct
import zlib

CHUNK = 1 << 20  # payload bytes per compressed block
HEADER = 53  # magic, four length fields, MD5 text, end byte


def encode(magic, doc):
    """The file for `doc`: json.dumps(indent=3, ensure_ascii=False) in 1 MiB chunks,
    each a zlib stream of its raw DEFLATE with a header and an Adler-32, behind a
    header with the lengths, the MD5 text of the block area and the end byte 3."""
    payload = json.dumps(doc, indent=3, ensure_ascii=False).encode('utf-8')
    blocks = []
    for at in range(0, len(payload), CHUNK):
        chunk = payload[at:at + CHUNK]
        c = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -15, 8)
        z = c.compress(chunk) + c.flush()
        blocks.append(struct.pack('<II', len(chunk), len(z) + 6) + b'\x78\x9c' + z +
                      struct.pack('>I', zlib.adler32(chunk)))
    area = b''.join(blocks)
    head = magic[:4] + struct.pack('<IIII', len(area), 0, len(payload), 0)
    return head + hashlib.md5(area).hexdigest().encode() + b'\x03' + area
