#!/usr/bin/env python3
"""Checks a packed ".qed" document from outside the program.

Reads the trailer backwards from the end of the file, slices the zlib
stream at the start by Length_Packed, inflates it with Python's zlib and
checks that it gives Length_UnPacked bytes: the archive and one zero byte.
Prints the lengths; exits 1 when the file does not hold up.
"""
import struct
import sys
import zlib

MARKER = b"$$QWER_3817_ZIP$$"


def read_trailer(data):
    if not data.endswith(MARKER):
        raise ValueError("no document trailer")
    pos = len(data) - len(MARKER)
    (date_len,) = struct.unpack_from("<I", data, pos - 4)
    pos -= 4 + date_len
    if data[pos:pos + date_len] != b"20191113":
        raise ValueError("unknown trailer date")
    (count,) = struct.unpack_from("<I", data, pos - 4)
    pos -= 4
    fields = {}
    for _ in range(count):
        (name_len,) = struct.unpack_from("<I", data, pos - 4)
        pos -= 4 + name_len
        name = data[pos:pos + name_len].decode("ascii")
        (value_len,) = struct.unpack_from("<I", data, pos - 4)
        pos -= 4 + value_len
        fields[name] = data[pos:pos + value_len].decode("ascii")
        if pos < 0:
            raise ValueError("trailer runs past the start")
    return fields, pos


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, trailer_start = read_trailer(data)
    packed = int(fields["Length_Packed"])
    unpacked = int(fields["Length_UnPacked"])
    if packed > trailer_start:
        raise ValueError("Length_Packed runs past the trailer")
    d = zlib.decompressobj()
    archive = d.decompress(data[:packed])
    if not d.eof:
        raise ValueError("the stream does not end within Length_Packed")
    if len(archive) != unpacked:
        raise ValueError("inflated %d bytes, trailer says %d" % (len(archive), unpacked))
    if archive[-1:] != b"\0":
        raise ValueError("the archive does not end with its zero byte")
    print("packed %d unpacked %d archive %d attachments %d" %
          (packed, unpacked, unpacked - 1, trailer_start - packed))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1]))
    except (ValueError, KeyError, struct.error, zlib.error) as e:
        print("%s: %s" % (sys.argv[1], e), file=sys.stderr)
        sys.exit(1)
