#!/usr/bin/env python3
"""Independent reference for the keyed file fingerprint behind GetFileKeyValue.

Written straight from the algorithm's description, sharing no code with the C++ version:
    B = the file's bytes (N of them), K = the key's UTF-16 code units (L of them),
    R = 16 zero bytes.
    Forward,  i = 0 .. N-1:  v = B[i], k = K[(v + 16) mod L]
        e = (v + R[v mod 16] + k + N) mod 255;  R[i mod 16] = e;  R[v mod 16] = (v + e + k + N) mod 255
    Backward, j = N .. 1:    v = B[j-1], k = K[(v + 17) mod L], p = j mod 16, q = (v + p) mod 16
        g = (v + R[q] + k + N) mod 255;  R[p] = g;  R[q] = (v + g + k + N) mod 255
    Result: R as 32 lower-case hexadecimal digits.

Run it from the repository root to print the expected values pasted into
tests/codecs/file_digest_tests.cpp; it also prints the plain MD5 of the fixtures.
"""
import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# (fixture file, key) pairs checked by the tests.
CASES = [
    ("key_text.txt", "tavlo"),
    ("key_text.txt", "k"),
    ("key_binary.bin", "密钥Key"),
    ("key_gbk.txt", "密钥Key"),
]


def code_units(text):
    data = text.encode("utf-16-le")
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def fingerprint(data, key_text):
    key = code_units(key_text)
    n = len(data)
    size = len(key)
    r = [0] * 16
    for i in range(n):
        v = data[i]
        k = key[(v + 16) % size]
        e = (v + r[v % 16] + k + n) % 255
        r[i % 16] = e
        r[v % 16] = (v + e + k + n) % 255
    for j in range(n, 0, -1):
        v = data[j - 1]
        k = key[(v + 17) % size]
        p = j % 16
        q = (v + p) % 16
        g = (v + r[q] + k + n) % 255
        r[p] = g
        r[q] = (v + g + k + n) % 255
    return "".join("%02x" % x for x in r)


def generated_pattern(length):
    """The large generated file of the chunking test: byte i = (i * 7 + i // 251) mod 256."""
    return bytes((i * 7 + i // 251) % 256 for i in range(length))


def main():
    for name, key in CASES:
        with open(os.path.join(HERE, "data", name), "rb") as f:
            data = f.read()
        print('{"%s", L"%s", "%s"},' % (name, key.encode("unicode_escape").decode().replace("\\u", "\\x"),
                                         fingerprint(data, key)))
    for name in sorted({c[0] for c in CASES}):
        with open(os.path.join(HERE, "data", name), "rb") as f:
            print("md5 %s %s" % (name, hashlib.md5(f.read()).hexdigest()))
    big = generated_pattern(200003)
    print("generated 200003 bytes, key tavlo: %s" % fingerprint(big, "tavlo"))
    print("generated 200003 bytes, md5: %s" % hashlib.md5(big).hexdigest())


if __name__ == "__main__":
    main()
