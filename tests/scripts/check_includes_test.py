#!/usr/bin/env python3
"""The include check: quiet on a tree whose arrows run one way, and naming the file and
line of each include that points the wrong way."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_includes.py")

FILES = {
    "src/platform/paths.h": "#pragma once\n",
    "src/platform/minidump/writer.h": '#include "platform/paths.h"\n#include "handoff.h"\n',
    "catcher/handoff.h": "/* plain C */\n",
    "src/host/log.h": '#include "platform/paths.h"\n',
    "src/lang/language.h": '#include "host/log.h"\n',
    "src/report/pipeline.h": '#include "host/log.h"\n#include "platform/minidump/writer.h"\n',
    "src/report/upload.cpp": '#include "report/pipeline.h"\n#include "pipeline.h"\n#include <curl/curl.h>\n',
    "src/ui/controls/style/skin.h": '#include "lang/language.h"\n#include "platform/paths.h"\n',
    "src/ui/controls/button.h": '#include "ui/controls/style/skin.h"\n',
    "src/ui/forms/dialog.h": '#include "ui/controls/button.h"\n#include "report/pipeline.h"\n',
    "src/app/events.h": '#include "ui/forms/dialog.h"\n#include "handoff.h"\n#include "generated_version.h"\n',
    "modules/common/utf16.h": "#pragma once\n",
    "modules/logging/logging.cpp": '#include "utf16.h"\n',
}

# Each case: the file, the text added to it (or its whole text when the file is new), and
# the files it brings along. Every case must be named at the file's last line.
WRONG = [
    ("src/report/upload.cpp", '#include "app/events.h"\n', {}),  # report names the entry
    ("src/host/log.h", '#include "lang/language.h"\n', {}),  # host reaches up to lang
    ("src/lang/language.h", '#include "report/pipeline.h"\n', {}),  # lang and report are siblings
    ("src/ui/controls/style/skin.h", '#include "../button.h"\n', {}),  # style reaches up, relatively
    ("src/platform/paths.h", '#include "platform/minidump/writer.h"\n', {}),  # platform needs no dump writer
    ("catcher/handoff.h", '#include "platform/paths.h"\n', {}),  # the catcher stands alone
    ("modules/logging/logging.cpp", '#include "host/log.h"\n', {}),  # a module stands alone
    ("src/report/pipeline.h", "#include <app/events.h>\n", {}),  # angle brackets name our headers too
    ("src/lang/language.h", "#define HEADER <report/pipeline.h>\n#include HEADER\n", {}),  # a macro hides it
    ("src/host/log.h", '/* a comment first */ #include "lang/language.h"\n', {}),  # a comment hides it
    ("src/report/pipeline.h", '#include "hop/relay.h"\n', {"src/hop/relay.h": '#include "app/events.h"\n'}),
    ("src/stray.h", '#include "app/events.h"\n', {}),  # a file directly in src/
]


def make_tree(root, extra, files=None):
    for rel, text in dict(FILES, **(files or {})).items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(text + extra.get(rel, ""))


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as good:
        make_tree(good, {})
        code, out = run(good)
        if code != 0 or out:
            failures.append(f"a tree whose arrows run one way was refused ({code}):\n{out}")
    # Each wrong include in a tree of its own, so one finding never stands in for another.
    for rel, text, brought in WRONG:
        with tempfile.TemporaryDirectory() as bad:
            make_tree(bad, {rel: text}, dict(brought, **({} if rel in FILES else {rel: ""})))
            code, out = run(bad)
            line = (FILES.get(rel, "") + text).count("\n")
            if code != 1 or not any(entry.startswith(f"{rel}:{line}: ") for entry in out.splitlines()):
                failures.append(f"{rel}:{line} ({text.strip()}) was not named ({code}):\n{out}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
