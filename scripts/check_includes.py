#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it must not depend on.

Usage: check_includes.py [ROOT]   (ROOT defaults to the project folder)

Every #include in src/, catcher/ and modules/, with quotes or angle brackets, is read
after comments are taken out, and resolved (beside the file, then under src/, the
project folder, catcher/ and modules/common/); the folder of the header is checked
against the arrows below. An include that resolves to no file of the project (a
generated or outside header) is not ours to check. These fail as well: an #include whose
name is not written out (a macro), and a source file in src/ that belongs to no layer
(directly in src/, or in a folder the arrows do not know), so no unknown folder can
serve as a hop. Each problem is printed as FILE:LINE and the exit status is 1.
"""

import os
import re
import sys

# Which layers each layer may include directly; the check follows the arrows through.
# catcher/ and modules/ stand alone (a module may use modules/common/); the hand-off
# record of the catcher is plain C and may be read by the dump writer and the entry, and
# its rule for the user's temporary folder (plain C too) by the platform layer.
DIRECT = {
    "platform": ["catcher"],
    "minidump": ["platform", "catcher"],
    "host": ["platform"],
    "lang": ["host"],
    "report": ["host", "minidump"],
    "style": ["lang"],
    "controls": ["style"],
    "forms": ["controls", "report"],
    "app": ["forms", "report", "lang", "style", "controls", "host", "platform", "minidump", "catcher"],
    "catcher": [],
    "modules/common": [],
    "module": ["modules/common"],
}

# Folder prefixes (relative to ROOT) and their layer, most specific first.
FOLDERS = [
    ("src/platform/minidump/", "minidump"),
    ("src/platform/", "platform"),
    ("src/host/", "host"),
    ("src/lang/", "lang"),
    ("src/report/", "report"),
    ("src/ui/controls/style/", "style"),
    ("src/ui/controls/", "controls"),
    ("src/ui/forms/", "forms"),
    ("src/app/", "app"),
    ("catcher/", "catcher"),
    ("modules/common/", "modules/common"),
    ("modules/", "module"),
]

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
DIRECTIVE = re.compile(r"^\s*#\s*include\b(.*)$")
NAMED = re.compile(r'^\s*(?:"([^"]+)"|<([^>]+)>)')


def without_comments(text):
    """The text with every comment replaced by blanks (line breaks kept), so a comment
    can neither hide an include nor make one up; string and character literals are kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i : j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def reachable():
    """Every layer each layer may reach, following the arrows."""
    closure = {}
    for layer in DIRECT:
        seen, todo = set(), list(DIRECT[layer])
        while todo:
            nxt = todo.pop()
            if nxt not in seen:
                seen.add(nxt)
                todo.extend(DIRECT[nxt])
        closure[layer] = seen | {layer}
    return closure


def layer_of(rel):
    for prefix, layer in FOLDERS:
        if rel.startswith(prefix):
            return layer
    return None


def resolve(root, including_rel, name):
    """The header's path relative to root, or None when it is not a file of ours."""
    bases = [os.path.dirname(including_rel), "src", "", "catcher", "modules/common"]
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def check(root):
    closure = reachable()
    problems = []
    for top in ("src", "catcher", "modules"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(folder, file_name), root).replace(os.sep, "/")
                own = layer_of(rel)
                if own is None:
                    problems.append(f"{rel}:1: belongs to no layer")
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
                    text = without_comments(source.read())
                for number, line in enumerate(text.split("\n"), 1):
                    directive = DIRECTIVE.match(line)
                    if not directive:
                        continue
                    named = NAMED.match(directive.group(1))
                    if not named:
                        problems.append(f"{rel}:{number}: an include must name its header")
                        continue
                    name = named.group(1) or named.group(2)
                    target = resolve(root, rel, name)
                    if target is None:
                        continue
                    other = layer_of(target)
                    if other is None:
                        problems.append(f'{rel}:{number}: "{name}" belongs to no layer')
                    elif other not in closure[own]:
                        problems.append(f'{rel}:{number}: {own} must not include "{name}" ({other})')
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_includes: {len(problems)} include(s) point the wrong way", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
