#!/usr/bin/python3
"""Checks the documentation against the tool and the sources.

  check_docs.py --source DIR --vesk PATH --docs-dir BUILD/doc {guides|man|completion}

guides      every fence has a known info string, every relative link and anchor
            resolves, the administration guide names every command of
            `vesk --help`, and its settings table lists exactly the VESK_
            variables and global variables the sources read
man         `man vesk` renders without warnings and holds every command, the
            exit status table and every VESK_ variable the sources read
completion  the bash completion offers the real subcommands, options and values
"""

import argparse
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "cmake"))
from doc_blocks import KNOWN_INFO, anchors, read_blocks  # noqa: E402
from vesk_tool_docs import leaves, read_command, settings_rows, walk  # noqa: E402

problems = []


def problem(text):
    problems.append(text)
    print("FAIL " + text, file=sys.stderr)


def guide_files(source):
    return [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))


def source_names(source, pattern):
    found = set()
    for path in glob.glob(os.path.join(source, "src", "**", "*.*"), recursive=True):
        if path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8", errors="replace") as f:
                found.update(re.findall(pattern, f.read()))
    return found


def check_guides(source, root):
    for path in guide_files(source):
        rel = os.path.relpath(path, source)
        for block in read_blocks(path):
            if block.info not in KNOWN_INFO:
                problem(f"{rel}:{block.line}: unknown fence info \"{block.info}\" (known: {sorted(KNOWN_INFO)})")
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
        for target, anchor in re.findall(r"\]\(([^)#\s:]*)(?:#([^)\s]+))?\)", text):
            linked = os.path.normpath(os.path.join(os.path.dirname(path), target)) if target else path
            if not os.path.exists(linked):
                problem(f"{rel}: the link to {target} leads nowhere")
            elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                problem(f"{rel}: the link {target}#{anchor} names no heading")

    admin_path = os.path.join(source, "docs", "administration.md")
    with open(admin_path, encoding="utf-8") as f:
        admin = f.read()
    for command in leaves(root):
        if "`" + " ".join(command.path) not in admin:
            problem(f"docs/administration.md does not name the command `vesk {' '.join(command.path)}`")

    documented = {re.sub(r"[`*]", "", cells[0]) for cells in settings_rows(admin_path)}
    documented = {name.strip() for cell in documented for name in cell.split(",")}
    read = source_names(source, r"\"(VESK_[A-Z0-9_]+)\"")
    read |= {v for v in source_names(source, r"\"(_vesk_global_[A-Za-z0-9_]+_)\"") if v not in ("_vesk_global_dics_", "_vesk_global_dics_tables_")}  # tables
    for name in sorted(read - documented):
        problem(f"docs/administration.md: the settings table lacks {name}, which the sources read")
    for name in sorted(documented - read):
        problem(f"docs/administration.md: the settings table lists {name}, which no source reads")


def check_man(source, docs_dir, root):
    page = os.path.join(docs_dir, "vesk.1.gz")
    env = dict(os.environ, MANWIDTH="100", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
    out = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
    if out.returncode != 0 or out.stderr.strip():
        problem(f"man -l {page}: exit {out.returncode}: {out.stderr.strip()}")
    text = re.sub(r".\x08", "", out.stdout)  # no overstrike (bold, underline)
    text = re.sub(r"\s+", " ", text)
    for heading in ("NAME", "SYNOPSIS", "OPTIONS", "COMMANDS", "EXIT STATUS", "ENVIRONMENT"):
        if f" {heading} " not in f" {text} ":
            problem(f"man vesk has no section {heading}")
    for command in walk(root):
        if command.path and "vesk " + " ".join(command.path) not in text:
            problem(f"man vesk lacks the command vesk {' '.join(command.path)}")
    for name in sorted(source_names(source, r"\"(VESK_[A-Z0-9_]+)\"")):
        if name not in text:
            problem(f"man vesk lacks the environment variable {name}")
    for code in ("0", "1", "2", "3"):
        if not re.search(rf"EXIT STATUS .*\b{code} ", text):
            problem(f"man vesk lacks exit status {code}")


def complete(script, words):
    """COMPREPLY for a command line whose last word is being typed."""
    words_text = " ".join(f"'{w}'" for w in words)
    program = f'source "{script}"\nCOMP_WORDS=({words_text})\nCOMP_CWORD={len(words) - 1}\n_vesk\n' \
              'printf "%s\\n" "${COMPREPLY[@]}"\n'
    out = subprocess.run(["bash", "--norc", "--noprofile", "-c", program], capture_output=True, text=True)
    if out.returncode != 0:
        problem(f"completing {' '.join(words)}: bash exit {out.returncode}: {out.stderr}")
    return sorted(w for w in out.stdout.split("\n") if w)


def check_completion(docs_dir, root):
    script = os.path.join(docs_dir, "vesk")
    by_path = {" ".join(c.path): c for c in walk(root)}
    cases = [
        (["vesk", ""], sorted(c.path[-1] for c in root.subcommands)),
        (["vesk", "g"], sorted(c.path[-1] for c in root.subcommands if c.path[-1].startswith("g"))),
        (["vesk", "gen", ""], sorted(c.path[-1] for c in by_path["gen"].subcommands)),
        (["vesk", "--db", "gen", "dic", ""], sorted(c.path[-1] for c in by_path["dic"].subcommands)),
        (["vesk", "--module", "10", "dic", "catalog", ""],
         sorted(c.path[-1] for c in by_path["dic catalog"].subcommands)),
        (["vesk", "--format", ""], ["csv", "json", "text"]),
        (["vesk", "--format", "json", "kladr", "ch"], ["children"]),
        (["vesk", "gen", "create", "--st"], ["--start", "--step"]),
        (["vesk", "words", "1", "--currency", ""], ["eur", "rub", "usd"]),
        (["vesk", "dbf", "import", "--dictionary", ""], []),  # a value: file names
        (["vesk", "--ver"], ["--verbose", "--version"]),
    ]
    if len(cases[0][1]) < 20:
        problem(f"vesk --help lists only {len(cases[0][1])} commands: {cases[0][1]}")
    for words, expected in cases:
        got = complete(script, words)
        if got != expected:
            problem(f"completing {words}: offered {got}, expected {expected}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--vesk", required=True)
    p.add_argument("--docs-dir", required=True)
    p.add_argument("what", choices=["guides", "man", "completion"])
    a = p.parse_args()
    root = read_command(a.vesk, [])
    if a.what == "guides":
        check_guides(os.path.abspath(a.source), root)
    elif a.what == "man":
        check_man(os.path.abspath(a.source), a.docs_dir, root)
    else:
        check_completion(a.docs_dir, root)
    if problems:
        raise SystemExit(f"{len(problems)} problem(s)")
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
