#!/usr/bin/env python3
"""Writes one face of an OpenType font collection (.ttc) as a standalone OpenType file.

Usage: extract_font.py COLLECTION INDEX OUTPUT
"""
import sys

from fontTools.ttLib import TTCollection


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    collection_path, index, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    collection = TTCollection(collection_path, lazy=True)
    collection.fonts[index].save(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
