#!/usr/bin/python3
"""Compiles every C++ block of the documentation against an installed tree.

  compile_cpp_blocks.py --source DIR --prefix DIR --work DIR [--sanitize] FILE.md...

Each block is one file, compiled as a consumer would (C++20, the pkg-config
flags of vesk-qt and vesk-report, which bring vesk-core's and Qt's) with warnings as errors,
and linked into a shared object that may leave no symbol undefined: a block
calling an operation the libraries do not export fails too.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_blocks import read_blocks  # noqa: E402


def pkg_config(prefix, *args):
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    return shlex.split(subprocess.check_output(["pkg-config", *args, "vesk-qt", "vesk-report"], env=env, text=True))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--prefix", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--sanitize", action="store_true")
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    prefix, work = os.path.abspath(a.prefix), os.path.abspath(a.work)
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    cflags, libs = pkg_config(prefix, "--cflags"), pkg_config(prefix, "--libs")
    extra = ["-fsanitize=address,undefined"] if a.sanitize else []
    failed, compiled = [], 0
    for rel in a.files:
        for block in read_blocks(os.path.join(a.source, rel)):
            if not block.compiles:
                continue
            name = f"{os.path.splitext(os.path.basename(rel))[0]}_{block.line}"
            cpp, lib = os.path.join(work, name + ".cpp"), os.path.join(work, "lib" + name + ".so")
            with open(cpp, "w", encoding="utf-8") as f:
                f.write("\n".join(block.lines) + "\n")
            command = ["g++", "-std=c++20", "-Wall", "-Wextra", "-Werror", "-fPIC", "-shared", *extra, cpp,
                       *cflags, *libs, "-Wl,--no-undefined", "-o", lib]
            result = subprocess.run(command, capture_output=True, text=True)
            compiled += 1
            if result.returncode != 0:
                failed.append(f"{rel}:{block.line}")
                print(f"FAIL {rel}:{block.line}\n{result.stderr}", file=sys.stderr)
            else:
                print(f"ok   {rel}:{block.line}")
    if compiled == 0:
        raise SystemExit("no C++ block found: the files named hold none")
    if failed:
        raise SystemExit("blocks that do not compile: " + ", ".join(failed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
