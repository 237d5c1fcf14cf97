#!/usr/bin/env python3
"""Reads a run's standard output as JSON Lines with Python's own parser and
hands every object back in a form a test compares byte for byte.

    json_lines.py OUTPUT

Every line must be one JSON object ending in a line feed, valid UTF-8, with
a "type"; anything else on standard output fails (status 1, the reason on
standard error). Each object is written as its members in key order,
"key=value", separated by 0x1f, the objects separated by 0x1e. A text is its
UTF-8 bytes; a member with a "<key>_bytes" companion is those bytes, decoded
from base64, so a name that is no UTF-8 comes back as it was. Lists are
"[" items separated by 0x1d "]"; null, true and false as written in JSON.
"""
import base64
import json
import sys


def encoded(value):
    if value is None:
        return b"null"
    if value is True:
        return b"true"
    if value is False:
        return b"false"
    if isinstance(value, str):
        return value.encode("utf-8", "surrogatepass")
    if isinstance(value, list):
        return b"[" + b"\x1d".join(encoded(item) for item in value) + b"]"
    if isinstance(value, (int, float)):
        return repr(value).encode()
    raise ValueError("unexpected value %r" % (value,))


def main():
    data = open(sys.argv[1], "rb").read()
    if data and not data.endswith(b"\n"):
        sys.exit("the output does not end with a line feed")
    objects = []
    for number, raw in enumerate(data.split(b"\n")[:-1], 1):
        try:
            text = raw.decode("utf-8")
            item = json.loads(text)  # strict: a raw control character is refused
        except ValueError as error:
            sys.exit("line %d is no JSON object in UTF-8 (%s): %r" % (number, error, raw))
        if not isinstance(item, dict) or not isinstance(item.get("type"), str):
            sys.exit("line %d is no object with a type: %r" % (number, raw))
        members = []
        for key in sorted(item):
            if key.endswith("_bytes") and key[: -len("_bytes")] in item:
                continue
            value = item[key]
            if key + "_bytes" in item:
                value = base64.b64decode(item[key + "_bytes"], validate=True)
                members.append(key.encode() + b"=" + value)
            else:
                members.append(key.encode() + b"=" + encoded(value))
        objects.append(b"\x1f".join(members))
    sys.stdout.buffer.write(b"\x1e".join(objects))


main()
