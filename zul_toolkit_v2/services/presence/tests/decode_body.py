"""Decodes a presence body, given in hexadecimal, and prints each value in hexadecimal on a line.

It shares no code with the toolkit, and Python's parser refuses unescaped control characters.
"""

import base64
import json
import sys

body = json.loads(bytes.fromhex(sys.argv[1]).decode("utf-8"))
print(body["gameStatus"].encode().hex())
print(base64.b64decode(body["gameData"], validate=True).hex())
for status in body["localizedGameStatus"]:
    print(status["zulLanguage"].encode().hex())
    print(status["gameStatus"].encode().hex())
