"""Writes the manual page of the program from its --help text.

Usage: help_to_man.py PROGRAM VERSION OUTPUT

The help text has a description line, a usage block, an OPTIONS block and a closing text;
each becomes a section of the page. Option lines (starting with "-" after the indent, or a
positional name in capitals) become tagged paragraphs.
"""

import re
import subprocess
import sys


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text)


def option_paragraphs(lines):
    out = []
    entry = None
    for line in lines:
        stripped = line.strip()
        if not stripped:
            continue
        match = re.match(r"^\s{1,4}(\S.*?)(?:\s{2,}(.*))?$", line)
        starts_entry = match and (stripped.startswith("-") or re.match(r"^[A-Z]+\b", stripped))
        if starts_entry and len(line) - len(line.lstrip()) <= 4:
            entry = [match.group(1), [match.group(2)] if match.group(2) else []]
            out.append(entry)
        elif entry is not None:
            entry[1].append(stripped)
    page = []
    for name, words in out:
        page.append(".TP")
        page.append("\\fB" + escape(name) + "\\fR")
        page.append(escape(" ".join(words)))
    return page


def main():
    program, version, output = sys.argv[1:4]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                               text=True, env={"HOME": "/nonexistent", "LC_ALL": "C.UTF-8"}).stdout
    lines = help_text.splitlines()
    description = lines[0].strip() if lines else ""
    usage, options, footer = [], [], []
    part = usage
    for line in lines[1:]:
        if line.startswith("Usage:") or line.startswith("usage:"):
            part = usage
        if re.match(r"^(OPTIONS|POSITIONALS):", line.strip()):
            part = options
            continue
        if part is options and line and not line.startswith(" "):
            part = footer
        part.append(line)
    page = [
        '.TH TAVRIMUSIC 1 "" "tavrimusic {}" "User Commands"'.format(version),
        ".SH NAME",
        "tavrimusic \\- " + escape(description),
        ".SH SYNOPSIS",
        ".nf",
    ]
    page += [escape(line.strip()) for line in usage if line.strip()]
    page += [".fi", ".SH OPTIONS"]
    page += option_paragraphs(options)
    page += [".SH DESCRIPTION", ".nf"]
    page += [escape(line) for line in footer]
    page += [".fi"]
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
