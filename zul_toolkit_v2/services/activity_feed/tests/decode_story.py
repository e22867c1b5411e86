"""Decodes a story, given in hexadecimal, and prints each of its texts in hexadecimal on a line.

It shares no code with the toolkit, and Python's parser refuses unescaped control characters.
"""

import json
import sys


def caption_texts(captions):
    for language, text in captions.items():
        yield from (language, text)


def story_texts(story):
    if story["storyType"] == "PLAYED_WITH":
        yield story["targets"][0]["meta"]
        return
    yield from caption_texts(story["captions"])
    yield from caption_texts(story["condensedCaptions"])
    yield story["storyComment"]
    for action, key in zip(story["actions"], ("uri", "productCategoryLabel", "startArguments")):
        yield from (action[key], action["imageUrl"])
        yield from caption_texts(action["buttonCaptions"])
    yield from (target["meta"] for target in story["targets"])
    yield story["source"]["meta"]


for text in story_texts(json.loads(bytes.fromhex(sys.argv[1]).decode("utf-8"))):
    print(text.encode().hex())
