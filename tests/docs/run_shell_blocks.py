#!/usr/bin/python3
"""Runs the shell blocks of one documentation file, in order, in one bash.

  run_shell_blocks.py --source DIR --vesk PATH --work DIR [--prefix DIR] [--sanitize] FILE.md

The blocks run in a fresh application folder (VESK_APP_DIR, HOME and
XDG_DATA_HOME new temporary folders) with a new working folder holding the
source tree's examples/ and kladr/ (the KLADR test extract). A command line
ending in "# [note] → TEXT" must succeed with TEXT in its standard output; one ending
in "# exit N" must end with status N. Prints go to a recording print command.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_blocks import read_blocks  # noqa: E402

EXPECT_OUTPUT = re.compile(r"^(?P<cmd>.*?\S)\s+#[^→]*→\s+(?P<text>.+?)\s*$")
EXPECT_EXIT = re.compile(r"^(?P<cmd>.*?\S)\s+#\s+exit\s+(?P<code>\d+)\b.*$")
CONTINUED = re.compile(r"(\\|\||&&|\|\|)\s*$")
HEREDOC = re.compile(r"<<-?\s*'?(\w+)'?")

PRELUDE = r"""set -euo pipefail
__doc_fail() { echo "doc test: $__doc_at: $*" >&2; exit 1; }
trap 'echo "doc test: $__doc_at: failed (exit $?): $BASH_COMMAND" >&2' ERR
__doc_output() {  # expected text, command
  local out rc=0
  out=$(eval "$2") || rc=$?
  printf '%s\n' "$out"
  [[ $rc == 0 ]] || __doc_fail "exit $rc, expected 0: $2"
  [[ $out == *"$1"* ]] || __doc_fail "the output lacks \"$1\": $2"
}
__doc_exit() {  # expected status, command
  local rc=0
  ( eval "$2" ) || rc=$?
  [[ $rc == "$1" ]] || __doc_fail "exit $rc, expected $1: $2"
}
"""


def script_of(blocks, rel):
    out = [PRELUDE]
    for block in blocks:
        if not block.runs:
            continue
        where = f"{rel}:{block.line}"
        out.append(f"echo '== {where}'")
        if block.needs_display:
            out.append("export QT_QPA_PLATFORM=offscreen")
        continued, heredoc_end = False, None
        for offset, line in enumerate(block.lines, start=1):
            if heredoc_end is not None:
                out.append(line)
                if line.strip() == heredoc_end:
                    heredoc_end = None
                continue
            starts_command = not continued
            continued = bool(CONTINUED.search(line))
            m = HEREDOC.search(line)
            if m:
                heredoc_end = m.group(1)
            if starts_command:
                out.append(f"__doc_at={shlex.quote(f'{rel}:{block.line + offset}')}")
            if starts_command and not continued and heredoc_end is None:
                if m := EXPECT_OUTPUT.match(line):
                    out.append(f"__doc_output {shlex.quote(m['text'])} {shlex.quote(m['cmd'])}")
                    continue
                if m := EXPECT_EXIT.match(line):
                    out.append(f"__doc_exit {m['code']} {shlex.quote(m['cmd'])}")
                    continue
            out.append(line)
        if block.needs_display:
            out.append("unset QT_QPA_PLATFORM")
    return "\n".join(out) + "\n"


def prepare(work, source):
    if os.path.exists(work):
        shutil.rmtree(work)
    for sub in ("app", "home", "cwd"):
        os.makedirs(os.path.join(work, sub))
    cwd = os.path.join(work, "cwd")
    os.symlink(os.path.join(source, "examples"), os.path.join(cwd, "examples"))
    kladr = os.path.join(cwd, "kladr")
    os.makedirs(kladr)
    for folder in ("kladr", "kladr_small"):
        data = os.path.join(source, "tests", "data", folder)
        for name in os.listdir(data):
            if name.upper().endswith(".DBF"):
                os.symlink(os.path.join(data, name), os.path.join(kladr, name))
    recorder = os.path.join(work, "record-print.sh")
    with open(recorder, "w") as f:
        f.write(f'#!/bin/sh\necho "$@" >> "{work}/prints.log"\n')
    os.chmod(recorder, 0o755)
    return cwd, recorder


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--vesk", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--prefix", default="")
    p.add_argument("--sanitize", action="store_true")
    p.add_argument("file")
    a = p.parse_args()
    source, work = os.path.abspath(a.source), os.path.abspath(a.work)
    path = os.path.join(source, a.file)
    blocks = read_blocks(path)
    if not any(b.runs for b in blocks):
        raise SystemExit(f"{a.file} has no runnable block: give it one, or leave it out of the doc tests")
    cwd, recorder = prepare(work, source)

    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update({
        "VESK_APP_DIR": os.path.join(work, "app"),
        "HOME": os.path.join(work, "home"),
        "XDG_DATA_HOME": os.path.join(work, "home", ".local", "share"),
        "PATH": os.path.dirname(os.path.abspath(a.vesk)) + os.pathsep + env.get("PATH", ""),
        "VESK_PRINT_COMMAND": recorder,
        "LC_ALL": "C.UTF-8",
    })
    if a.prefix:
        env["VESK_PREFIX"] = os.path.abspath(a.prefix)
        env["PKG_CONFIG_PATH"] = os.path.join(env["VESK_PREFIX"], "lib", "pkgconfig")
    if a.sanitize:
        # Programs built from the examples load the sanitized libraries: they need the runtimes too.
        env["CXXFLAGS"] = env["LDFLAGS"] = "-fsanitize=address,undefined"
    script = os.path.join(work, "blocks.sh")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_of(blocks, a.file))
    return subprocess.run(["bash", script], cwd=cwd, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
