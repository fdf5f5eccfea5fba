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
    """Each entry: a line indented by two spaces naming the option, its help after two spaces
    or on the more indented lines below."""
    entries = []
    for line in lines:
        indent = len(line) - len(line.lstrip())
        if not line.strip():
            continue
        match = re.match(r"^  (\S.*?)(?:\s{2,}(\S.*))?$", line)
        if indent == 2 and match:
            entries.append([match.group(1), [match.group(2)] if match.group(2) else []])
        elif entries:
            entries[-1][1].append(line.strip())
    page = []
    for name, words in entries:
        page += [".TP", "\\fB" + escape(name) + "\\fR", escape(" ".join(words))]
    return page


def footer_paragraphs(lines):
    page = [".PP"]
    example = False
    for line in lines:
        if not line.strip():
            if page[-1] != ".PP":
                page.append(".PP")
            continue
        indented = line.startswith(" ")
        if indented != example:
            page += [".RS", ".nf"] if indented else [".fi", ".RE"]
            example = indented
        page.append(escape(line.strip()))
    if example:
        page += [".fi", ".RE"]
    return page


def read_help(command):
    """The description line, usage lines, option lines and closing lines of a --help text."""
    help_text = subprocess.run(command + ["--help"], check=True, capture_output=True,
                               text=True, env={"HOME": "/nonexistent", "LC_ALL": "C.UTF-8"}).stdout
    lines = help_text.splitlines()
    description = lines[0].strip() if lines else ""
    usage, options, footer = [], [], []
    part = usage
    for line in lines[1:]:
        if re.match(r"^(Options|Positionals|OPTIONS|POSITIONALS):\s*$", line):
            part = options
            continue
        if part is options and line.strip() and not line.startswith(" "):
            part = footer
        part.append(line)
    synopsis = [re.sub(r"^[Uu]sage:\s*", "", line.strip()) for line in usage if line.strip()]
    return description, synopsis, options, footer


def main():
    program, version, output = sys.argv[1:4]
    description, synopsis, options, footer = read_help([program])
    # The web page's server has options of its own: `tavrimusic serve --help`.
    serve_description, serve_synopsis, serve_options, serve_footer = read_help([program, "serve"])
    page = [
        '.TH TAVRIMUSIC 1 "" "tavrimusic {}" "User Commands"'.format(version),
        ".SH NAME",
        "tavrimusic \\- " + escape(description),
        ".SH SYNOPSIS",
        ".nf",
    ]
    page += [escape(line) for line in synopsis + serve_synopsis]
    page += [".fi", ".SH OPTIONS"]
    page += option_paragraphs(options)
    page += [".SH DESCRIPTION"]
    page += footer_paragraphs(footer)
    page += [".SH THE WEB PAGE", escape(serve_description), ".PP", ".nf"]
    page += [escape(line) for line in serve_synopsis]
    page += [".fi"]
    page += option_paragraphs(serve_options)
    page += footer_paragraphs(serve_footer)
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
