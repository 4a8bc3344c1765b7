#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
"""Fails when a test names a node of the machine's /dev as an output: a fault planted in a
refusal would then harm the machine. The program's own descriptors (/dev/stdout, /dev/stderr,
/dev/stdin, /dev/fd/N) and /dev/shm (a folder) are allowed; a shell's own redirections are
not the program's outputs. In shell, an output is what follows -o or --output on a line that
runs the program; in C++, a /dev/ name on a line that speaks of an output, or just after one."""

import pathlib
import re
import sys

ALLOWED = re.compile(r"/dev/(stdout|stderr|stdin|fd/(\d+)?|shm)(?![A-Za-z0-9])")
DEVICE = re.compile(r"/dev/[A-Za-z0-9_./-]+")
REDIRECTION = re.compile(r"[0-9&]*(>>?|<)\s*/dev/[A-Za-z0-9_./-]+")
SHELL_OUTPUT = re.compile(r"(?:\s-[A-Za-z]*o\s*|--output[= ])['\"]?(/dev/[A-Za-z0-9_./-]+)")


def machine_devices(text):
    return [name for name in DEVICE.findall(text) if not ALLOWED.fullmatch(name)
            and not ALLOWED.match(name)]


def shell_findings(lines):
    for number, line in enumerate(lines, 1):
        if "PROGRAM" not in line and not line.lstrip().startswith("row "):
            continue
        for name in SHELL_OUTPUT.findall(REDIRECTION.sub("", line)):
            if not ALLOWED.match(name):
                yield number, name


def cpp_findings(lines):
    for number, line in enumerate(lines, 1):
        near = " ".join(lines[max(0, number - 3):number])
        if "utput" not in near:
            continue
        for name in machine_devices(REDIRECTION.sub("", line)):
            yield number, name


def main():
    tests = pathlib.Path(sys.argv[1])
    me = pathlib.Path(__file__).resolve()
    found = []
    for path in sorted(tests.rglob("*")):
        if path.resolve() == me or not path.is_file():
            continue
        if path.suffix == ".sh":
            check = shell_findings
        elif path.suffix in (".cpp", ".h"):
            check = cpp_findings
        else:
            continue
        lines = path.read_text(errors="replace").splitlines()
        found += [f"{path}:{number}: {name}" for number, name in check(lines)]
    for finding in found:
        print(f"a machine's device node as an output: {finding}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
