#!/usr/bin/python3
"""Makes `man vesk` and the bash completion of vesk from the tool's own help.

  vesk_tool_docs.py --tool VESK --settings docs/administration.md --version V \
                    --man OUT.1 --completion OUT

Every command's `--help` is read (the tool lists its subcommands, options and
positionals there), so neither file can drift from the tool. The manual's
ENVIRONMENT section is the environment rows of the settings table of the
administration guide, the one place the settings are described.
"""

import argparse
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field


@dataclass
class Entry:
    names: list       # "-v", "--verbose" / a positional's name / a subcommand
    value: str        # "TEXT", "INT", "" for a flag
    choices: list     # allowed values, when the help lists them
    text: str


@dataclass
class Command:
    path: list
    summary: str = ""
    usage: str = ""
    options: list = field(default_factory=list)
    positionals: list = field(default_factory=list)
    subcommands: list = field(default_factory=list)  # Command
    sections: dict = field(default_factory=dict)     # other sections: title -> lines


ENTRY = re.compile(r"^  (?P<head>\S.*?)(?:\s{2,}(?P<text>\S.*))?$")


def parse_entry(head, text):
    head = head.strip()
    spec, _, value = head.partition(" ")
    value = value.strip()
    choices = []
    m = re.search(r":\{([^}]*)\}", value)
    if m:
        choices = [c.strip() for c in m.group(1).split(",")]
    # CLI11 writes TYPE[:{choices}][=default] [...] [REQUIRED] [(Env:NAME)] [Needs: ...] [Excludes: ...]
    value = re.sub(r"\((Env):[^)]*\)|(Needs|Excludes):.*$|\bREQUIRED\b", "", value)
    value = re.split(r"[\s:=]", value.strip())[0] if value.strip() else ""
    return Entry(spec.split(","), value, choices, text or "")


def parse_help(path, text):
    command = Command(path)
    lines = text.splitlines()
    section, entries = None, None
    intro = []
    for line in lines:
        if line.startswith("Usage:"):
            command.usage = line[len("Usage:"):].strip()
            continue
        if line and not line.startswith(" ") and line.endswith(":"):
            section = line[:-1]
            entries = {"Options": command.options, "Positionals": command.positionals}.get(section)
            if section == "Subcommands":
                entries = command.subcommands
            elif entries is None:
                command.sections[section] = []
            continue
        if section is None:
            if line.strip():
                intro.append(line.strip())
            continue
        if entries is None:
            command.sections[section].append(line)
            continue
        if not line.strip():
            continue
        if line.startswith("   ") and entries:  # a wrapped description
            last = entries[-1]
            last.text = (last.text + " " + line.strip()).strip()
            continue
        m = ENTRY.match(line)
        if not m:
            raise SystemExit(f"vesk {' '.join(path)} --help: cannot read the line {line!r}")
        entries.append(parse_entry(m["head"], m["text"]))
    command.summary = intro[0] if intro else ""
    return command


def read_command(tool, path):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", COLUMNS="200")
    out = subprocess.run([tool, *path, "--help"], capture_output=True, text=True, env=env)
    if out.returncode != 0:
        raise SystemExit(f"vesk {' '.join(path)} --help failed ({out.returncode}): {out.stderr}")
    command = parse_help(path, out.stdout)
    subcommands = []
    for entry in command.subcommands:
        sub = read_command(tool, path + [entry.names[0]])
        sub.summary = sub.summary or entry.text
        subcommands.append(sub)
    command.subcommands = subcommands
    return command


def walk(command):
    yield command
    for sub in command.subcommands:
        yield from walk(sub)


def leaves(command):
    return [c for c in walk(command) if not c.subcommands and c.path]


# ---- the manual -----------------------------------------------------------

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text)


def option_line(entry):
    names = ", ".join(f"\\fB{roff(n)}\\fR" for n in entry.names)
    if entry.value:
        names += f" \\fI{roff(entry.value)}\\fR"
    return names


def settings_rows(markdown):
    """The (name, default, meaning) rows of the settings table."""
    rows, in_table = [], False
    with open(markdown, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## Settings"):
                in_table = True
                continue
            if in_table and line.startswith("## "):
                break
            if in_table and line.startswith("| `"):
                cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
                rows.append(cells)
    if not rows:
        raise SystemExit(f"{markdown}: no settings table under '## Settings'")
    return rows


def plain(markdown_text):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", markdown_text)
    return text.replace("`", "").replace("**", "")


def manual(root, version, settings):
    out = [f'.TH VESK 1 "" "vesk {version}" "User Commands"', ".nh", ".ad l",
           ".SH NAME", "vesk \\- " + roff(root.summary.split(": ", 1)[-1]),
           ".SH SYNOPSIS", "\\fBvesk\\fR [\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]",
           ".SH DESCRIPTION",
           roff("vesk opens an API object of the vesk_api service library on a workstation database and runs one "
                "library operation per command. Errors go to standard error as \"vesk: what failed: why\". "
                "\"vesk COMMAND --help\" prints what this page says of a command."),
           ".SH OPTIONS"]
    for entry in root.options:
        out += [".TP", option_line(entry), roff(entry.text)]
    out.append(".SH COMMANDS")
    for command in walk(root):
        if not command.path:
            continue
        usage = " ".join(command.path)
        args = " ".join(f"\\fI{roff(p.names[0])}\\fR" for p in command.positionals)
        if command.subcommands:
            args = "\\fICOMMAND\\fR"
        out += [".TP", f"\\fBvesk {roff(usage)}\\fR" + (f" {args}" if args else ""), roff(command.summary)]
        shown = [o for o in command.options if "--help" not in o.names]
        for p in command.positionals:
            if p.text:
                out += [".RS", ".TP", f"\\fI{roff(p.names[0])}\\fR", roff(p.text), ".RE"]
        for o in shown:
            out += [".RS", ".TP", option_line(o), roff(o.text), ".RE"]
    exit_lines = root.sections.get("Exit codes")
    if not exit_lines:
        raise SystemExit("vesk --help prints no 'Exit codes:' section")
    out.append(".SH EXIT STATUS")
    for line in exit_lines:
        if not line.strip():
            continue
        m = re.match(r"^  (\S+)\s+(.*)$", line)
        if m:
            out += [".TP", f"\\fB{roff(m.group(1))}\\fR", roff(m.group(2))]
        else:
            out.append(roff(line.strip()))
    out.append(".SH ENVIRONMENT")
    for name, default, meaning in settings:
        name = plain(name)
        if not name.startswith("VESK_"):
            continue
        out += [".TP", f"\\fB{roff(name)}\\fR", roff(f"{plain(meaning)} (default: {plain(default)})")]
    out += [".SH FILES",
            ".TP", "\\fI~/.local/share/vesk/system/vesk.db\\fR",
            roff("the embedded workstation database of the default application folder"),
            ".SH SEE ALSO",
            roff("The guides docs/administration.md, docs/modules.md, docs/hosts.md and docs/formats.md of the "
                 "vesk_api sources.")]
    return "\n".join(out) + "\n"


# ---- bash completion ------------------------------------------------------

def completion(root):
    def words(command):
        names = [s.path[-1] for s in command.subcommands]
        for o in command.options:
            names += [n for n in o.names if n.startswith("--")]
        return " ".join(names)

    def takes_value(command):
        return " ".join(n for o in command.options if o.value for n in o.names)

    cases_words, cases_values, cases_choices = [], [], []
    for command in walk(root):
        key = " ".join(command.path)
        cases_words.append(f'    "{key}") echo "{words(command)}" ;;')
        cases_values.append(f'    "{key}") echo "{takes_value(command)}" ;;')
        for o in command.options:
            if o.choices:
                for n in o.names:
                    cases_choices.append(f'    "{key}|{n}") echo "{" ".join(o.choices)}" ;;')
    return f"""# bash completion for vesk; made from the tool's --help at build time.

_vesk_words() {{  # the subcommands and options of a command path
  case "$1" in
{chr(10).join(cases_words)}
  esac
}}

_vesk_value_options() {{  # the options of a command path that take a value
  case "$1" in
{chr(10).join(cases_values)}
  esac
}}

_vesk_choices() {{  # the values an option allows, when it names them
  case "$1" in
{chr(10).join(cases_choices)}
  esac
}}

_vesk() {{
  local cur=${{COMP_WORDS[COMP_CWORD]}} prev="" path="" word i skip=0
  # The path of subcommands typed so far; the value of an option is no subcommand.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${{COMP_WORDS[i]}}
    if ((skip)); then skip=0; continue; fi
    if [[ $word == -* ]]; then
      [[ " $(_vesk_value_options "$path") $(_vesk_value_options "") " == *" $word "* ]] && skip=1
      continue
    fi
    [[ " $(_vesk_words "$path") " == *" $word "* ]] && path=${{path:+$path }}$word
  done
  ((COMP_CWORD > 1)) && prev=${{COMP_WORDS[COMP_CWORD - 1]}}
  if ((skip)); then
    local choices
    choices=$(_vesk_choices "$path|$prev")
    [[ -n $choices ]] || choices=$(_vesk_choices "|$prev")
    [[ -n $choices ]] && mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur")
    return 0  # no list: file names (complete -o default)
  fi
  local offer
  offer=$(_vesk_words "$path")
  if [[ $cur != -* ]]; then
    offer=$(printf '%s\\n' $offer | grep -v '^-' || true)
  fi
  [[ -n $offer ]] && mapfile -t COMPREPLY < <(compgen -W "$offer" -- "$cur")
  return 0
}}
complete -o default -F _vesk vesk
"""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--settings", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--man", required=True)
    p.add_argument("--completion", required=True)
    a = p.parse_args()
    root = read_command(a.tool, [])
    with open(a.man, "w", encoding="utf-8") as f:
        f.write(manual(root, a.version, settings_rows(a.settings)))
    with open(a.completion, "w", encoding="utf-8") as f:
        f.write(completion(root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
