#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it must not depend on.

Usage: check_includes.py [ROOT]   (ROOT defaults to the project folder)

Every #include "..." in src/, catcher/ and modules/ is resolved (beside the file, then
under src/, the project folder, catcher/ and modules/common/) and the folder of the
header is checked against the arrows below. An include that resolves to no file of
the project (a generated or outside header) is not ours to check. Each wrong-way
include is printed as FILE:LINE and the exit status is 1.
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
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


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
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, rel, match.group(1))
                        other = layer_of(target) if target else None
                        if other is not None and other not in closure[own]:
                            problems.append(f'{rel}:{number}: {own} must not include "{match.group(1)}" ({other})')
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
