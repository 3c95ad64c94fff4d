#!/usr/bin/env python3
"""The paths the package's documents name, against what the package holds.

    DocPathsTest.py PACKAGE_DIR DOC.md...

A reader of the package has the package, not the source repository. Every
path a document names in code (a `span` or an indented block) that begins in
a folder of the package or of the repository (bin/, lib/, samples/, docs/,
tools/, cmake/, build/, ... or ../) must lie in the package, from its top
folder or from the document's own, unless the document marks it as the
repository's: inside a section whose heading says "Building the module
itself", or in a paragraph that says "repository". Paths of the reader's own
(movies/intro.avi, build-host/) and absolute ones (the system's, such as
/usr/lib/...) are not the package's business, nor are URLs. <package>/ and
<this folder>/ stand for the top folder.
Prints each path that leads nowhere with its document and line; exit status
1 if there is one.
"""

import glob
import os
import re
import sys

PLACEHOLDER_TOP = re.compile(r"^<(package|this folder)>/")
# First folders of a path that the package or the repository holds.
KNOWN_FOLDERS = {"bin", "lib", "include", "samples", "doc", "media", "docs", "tools", "cmake", "tests", "build",
                 "Module", "Platform", "Framework", "Animation", "bench", ".ci", ".."}


def paragraphs(text):
    """(first line number, lines, repository's) of each paragraph, in order."""
    lines = text.split("\n")
    result = []
    current, start = [], 0
    building_level = None
    in_fence = False

    def close():
        if current:
            body = "\n".join(current)
            marked = building_level is not None or "repository" in body.lower()
            result.append((start, list(current), marked))

    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            in_fence = not in_fence
        heading = None if in_fence else re.match(r"^(#+)\s+(.*)", line)
        if heading:
            close()
            current, start = [], number + 1
            level = len(heading.group(1))
            if building_level is not None and level <= building_level:
                building_level = None
            if "building the module itself" in heading.group(2).lower():
                building_level = level
            continue
        if not line.strip() and not in_fence:
            close()
            current, start = [], number + 1
            continue
        if not current:
            start = number
        current.append(line)
    close()
    return result


def code_of(line, in_block):
    """The pieces of code on a line: the line itself in a block, else its spans."""
    if in_block:
        return [line]
    return re.findall(r"`([^`]+)`", line)


def path_tokens(code):
    code = code.replace("<this folder>", "<package>")
    for token in code.split():
        token = token.strip("\"'(),;:")
        if "=" in token:
            token = token.split("=", 1)[1]
        if "/" not in token or "://" in token or token.startswith(("/", "$", "-", "#")):
            continue
        # a C++ expression, a regular expression or a fraction, not a path
        if re.search(r"[{}()\[\]|^\\+]", token.replace("c++", "")) or re.fullmatch(r"[\d./ ]+", token):
            continue
        if PLACEHOLDER_TOP.sub("", token).split("/")[0] not in KNOWN_FOLDERS and not PLACEHOLDER_TOP.match(token):
            continue
        yield token


def exists(token, top, doc_dir):
    token = PLACEHOLDER_TOP.sub("", token)
    if token.startswith("<"):
        return True  # a placeholder for the reader's own folder
    for base in (top, doc_dir):
        candidate = os.path.normpath(os.path.join(base, token))
        if not candidate.startswith(os.path.normpath(top)):
            continue  # outside the package: no reader has it
        if glob.glob(candidate) or os.path.exists(candidate):
            return True
    return False


def main():
    top = sys.argv[1]
    missing = []
    for doc in sys.argv[2:]:
        text = open(doc, encoding="utf-8").read()
        for start, lines, marked in paragraphs(text):
            if marked:
                continue
            in_block = all(line.startswith("    ") or not line.strip() for line in lines)
            for offset, line in enumerate(lines):
                for code in code_of(line, in_block):
                    for token in path_tokens(code):
                        if not exists(token, top, os.path.dirname(doc)):
                            missing.append(f"{os.path.relpath(doc, top)}:{start + offset}: {token}")
    for m in missing:
        print(f"FAIL: names what the package does not hold: {m}")
    if not missing:
        print(f"every path of {len(sys.argv) - 2} documents is in the package or marked as the repository's")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
