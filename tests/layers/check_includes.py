#!/usr/bin/env python3
"""Checks that every #include "..." of src/ goes to the file's own layer or to a layer it may use.

Usage: check_includes.py SRC_DIR LAYER=USED,USED... ...
The layer table comes from CMakeLists.txt, the one place that says which layer uses which.
Prints each include that goes up or sideways and exits with 1 when there is one.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')
# The raster libraries are wrapped by support/raster alone.
RASTER = re.compile(r'^\s*#\s*include\s+[<"](cairo|pixman|ft2build|hb[-.]|harfbuzz/|png\.h|zlib\.h)')
RASTER_HOME = ("support", "raster")


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    allowed = {}
    for entry in sys.argv[2:]:
        layer, _, uses = entry.partition("=")
        allowed[layer] = {layer, *filter(None, uses.split(","))}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in allowed:
            faults.append(f"{path.relative_to(src)}: folder {layer}/ is in no layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if RASTER.match(line) and path.relative_to(src).parts[:2] != RASTER_HOME:
                faults.append(f"{path.relative_to(src)}:{number}: a raster library outside "
                              f"support/raster ({line.strip()})")
            match = INCLUDE.match(line)
            if match and match.group(1) not in allowed[layer]:
                faults.append(f"{path.relative_to(src)}:{number}: {layer} includes "
                              f"{match.group(1)}/ ({line.strip()})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) go up or sideways; layers may use: "
              + "; ".join(f"{k} -> {', '.join(sorted(v - {k})) or 'nothing'}"
                          for k, v in allowed.items()))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
