#!/usr/bin/env python3
"""Holds the parser against Python's, on generated and mutated texts.

Usage: compare_with_strict_parser.py <describe_trees program>

Each known difference is applied to the reference's side by name below; any other fails the test.
"""

import ast
import json
import math
import random
import re
import subprocess
import sys

TEXT_COUNT = 6000
REFUSED = "refused"
ANY_NUMBER = object()

BLANKS = [b"", b"", b"", b" ", b"\n", b"\t\r"]
STRING_PIECES = [b"a", b"B", b" ", b"1", b"/", b"\x7f", "é€😀".encode(), rb"\"", rb"\\", rb"\/",
                 rb"\b\f\n\r\t", rb"\u00E9", rb"\u20ac", rb"\ud83d\ude00", rb"\u0000"]
SCALARS = [b"null", b"true", b"false", b"0", b"-0", b"18446744073709551615", b"18446744073709551616",
           b"-9223372036854775808", b"-9223372036854775809", b"1E+2", b"-0.125e-3"]
MUTATION_BYTES = b'[]{}:,"\\/ue.E+-019dtfn \n\x00\x1f\x0c\xff'


def generate_string(rng):
    return b'"' + b"".join(rng.choices(STRING_PIECES, k=rng.randrange(4))) + b'"'


def generate(rng, depth=0):
    items = range(rng.randrange(4))
    makers = [
        lambda: b"[" + b",".join(generate(rng, depth + 1) for _ in items) + b"]",
        lambda: b"{" + b",".join(generate_string(rng) + rng.choice(BLANKS) + b":" +
                                 generate(rng, depth + 1) for _ in items) + b"}",
        lambda: generate_string(rng),
        lambda: rng.choice(SCALARS),
        lambda: str(rng.choice([rng.getrandbits(64) - 2**63, rng.uniform(-1, 1) ** 41])).encode(),
    ]
    choices = makers[:2] if depth == 0 else makers if depth < 4 else makers[2:]
    return rng.choice(BLANKS) + rng.choice(choices)() + rng.choice(BLANKS)


def mutate(rng, text):
    """Inserts, removes or replaces up to two bytes, or leaves the text valid."""
    for _ in range(rng.randrange(3)):
        at = rng.randrange(len(text) + 1)
        inserted = bytes(rng.choices(MUTATION_BYTES, k=rng.randrange(2)))
        text = text[:at] + inserted + text[at + rng.randrange(2):]
    return text


def mend_number(token):
    """Any run of number characters is a number. Those that JSON forbids become a marker."""
    is_valid = re.fullmatch(r'".*|-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?', token[0], re.S)
    return token[0] if is_valid else "NaN"


def to_bytes(string):
    """An escaped NUL is dropped. Bytes need not be UTF-8. An unpaired surrogate raises."""
    return b"".join(bytes([ord(c) & 0xFF]) if 0xF780 <= ord(c) <= 0xF7FF else c.encode()
                    for c in string if c != "\0")


def convert(value):
    if isinstance(value, str):
        return to_bytes(value)
    if isinstance(value, list):
        return [convert(element) for element in value]
    if isinstance(value, tuple):
        return {to_bytes(key): convert(member) for key, member in value}
    if type(value) is int and not -2**63 <= value < 2**64:
        return float(value)
    return value


def reference(text):
    # Bytes from 0x80 up travel as private-use characters, so that nothing checks their encoding.
    source = "".join(chr(byte if byte < 0x80 else 0xF700 + byte) for byte in text)
    source = re.sub(r'"(?:[^"\\]|\\.)*"|[-0-9][-+.eE0-9]*', mend_number, source, flags=re.S)
    decoder = json.JSONDecoder(object_pairs_hook=tuple, parse_constant=lambda _: ANY_NUMBER)
    try:
        # Text after the first value is not read.
        return convert(decoder.raw_decode(source.lstrip(" \t\r\n"))[0])
    except ValueError:
        return REFUSED


def matches(expected, actual):
    if expected is ANY_NUMBER:
        return type(actual) in (int, str) and actual != REFUSED
    if isinstance(expected, float):
        return (isinstance(actual, str) and actual != REFUSED and
                math.isclose(expected, float.fromhex(actual), rel_tol=1e-13, abs_tol=1e-300))
    if type(expected) is not type(actual):
        return False
    if isinstance(expected, list):
        return len(expected) == len(actual) and all(map(matches, expected, actual))
    if isinstance(expected, dict):
        return (sorted(expected) == list(actual) and
                all(matches(expected[key], actual[key]) for key in expected))
    return expected == actual


def main():
    rng = random.Random(1)
    texts = [mutate(rng, generate(rng)) for _ in range(TEXT_COUNT)]
    output = subprocess.run([sys.argv[1]], input="".join(text.hex() + "\n" for text in texts),
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    trees = [ast.literal_eval(line) for line in output.splitlines()]

    differences = [(text, tree) for text, tree in zip(texts, trees, strict=True)
                   if not matches(reference(text), tree)]
    for text, tree in differences[:10]:
        print(f"{text}\n  reference: {reference(text)}\n  ours:      {tree}")
    refused = trees.count(REFUSED)
    print(f"{len(texts)} texts, {refused} refused, {len(differences)} differences")
    both_outcomes_are_common = TEXT_COUNT / 4 < refused < TEXT_COUNT * 3 / 4
    return 0 if both_outcomes_are_common and not differences else 1


if __name__ == "__main__":
    sys.exit(main())
