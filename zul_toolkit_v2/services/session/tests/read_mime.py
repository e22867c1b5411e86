"""Reads a MIME message with Python's own parser, and prints a line for each of its parts:
the description, the type, the stated length and the content in hexadecimal."""

import email
import email.policy
import pathlib
import sys

strict = email.policy.HTTP.clone(raise_on_defect=True)
message = email.message_from_bytes(pathlib.Path(sys.argv[1]).read_bytes(), policy=strict)
for part in message.iter_parts():
    content = part.get_payload(decode=True)
    print(part["Content-Description"], part.get_content_type(), part["Content-Length"], content.hex())
