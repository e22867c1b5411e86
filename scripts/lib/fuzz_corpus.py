#!/usr/bin/env python3
"""A fuzzer's kept corpus, as the repository holds it: one input a line, in base64, sorted.

    fuzz_corpus.py unpack <kept file> <folder>   writes each input to the folder, named by its SHA-1
    fuzz_corpus.py pack <folder> <kept file>     writes every file of the folder back to the kept file

Names by content, as the fuzzer gives them, so that a merge finds an input it has already. Sorted
and without repeats, so that adding inputs changes only the lines added.
"""

import base64
import hashlib
import pathlib
import sys


def unpack(kept: pathlib.Path, folder: pathlib.Path) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    for line in kept.read_text(encoding="ascii").split():
        data = base64.b64decode(line, validate=True)
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def pack(folder: pathlib.Path, kept: pathlib.Path) -> None:
    # The fuzzer tries the empty input by itself, and it would be an empty line here.
    lines = {base64.b64encode(path.read_bytes()).decode("ascii")
             for path in folder.iterdir() if path.is_file() and path.stat().st_size > 0}
    kept.write_text("".join(line + "\n" for line in sorted(lines)), encoding="ascii")


def main() -> int:
    commands = {"unpack": unpack, "pack": pack}
    if len(sys.argv) != 4 or sys.argv[1] not in commands:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    commands[sys.argv[1]](pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
