#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
"""check_translations.py PROGRAM LOCALE_DIR LANGUAGE...: the command line in each language.

Under LANGUAGE's locale (made with localedef into a scratch LOCPATH where it is not installed)
and the build's catalogues, every line of --help is a line of a translation or one of the
examples, which stay as they are; and the messages of a few failures are translations. Exits
77 (skipped) where no locale can be made."""

import gettext
import os
import re
import subprocess
import sys
import tempfile

program, locale_dir, languages = sys.argv[1], sys.argv[2], sys.argv[3:]
# What the command line says for these, after "xxtea-workbench: ".
FAILURES = [
    ["calc", "1", "0"],  # the arithmetic's message
    ["calc", "x", "1"],  # a conversion's
    ["--bogus"],  # a usage error and the line after it
    ["block", "encrypt", "zz", "--key", "1,2,3,4"],
    ["encrypt", "/nonexistent/a.txt", "--key", "1,2,3,4"],  # the file job's, with strerror's
    ["encrypt", "a", "b", "-o", "c", "--key", "1,2,3,4"],
]


def run(arguments, environment):
    return subprocess.run([program] + arguments, env=environment, capture_output=True,
                          text=True, check=False, timeout=60)


PLACEHOLDER = r"%([1-9]\$)?s"


def patterns_of(mo):
    """Each translation's lines as patterns, a placeholder standing for any text; and the
    joiners, translations that are only placeholders around punctuation ("%s: %s")."""
    with open(mo, "rb") as catalogue:
        entries = gettext.GNUTranslations(catalogue)._catalog  # pylint: disable=protected-access
    lines = set()
    for msgid, msgstr in entries.items():
        if msgid != "":
            lines.update(msgstr.split("\n"))
    joiners = {re.sub(PLACEHOLDER, "", line) for line in lines
               if not re.search(r"[^\W\d_]", re.sub(PLACEHOLDER, "", line))}
    patterns = [re.compile(re.sub(r"%([1-9]\\\$)?s", ".*", re.escape(line))) for line in lines
                if re.sub(PLACEHOLDER, "", line) not in joiners]
    return patterns, sorted(joiner for joiner in joiners if joiner.strip())


def make_locale(language, folder):
    name = f"{language}_{language.upper()}"
    result = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", f"{folder}/{name}.UTF-8"],
                            capture_output=True, check=False)
    return f"{name}.UTF-8" if result.returncode in (0, 1) and os.path.isdir(
        f"{folder}/{name}.UTF-8") else None


def main():
    failed = False
    english = os.environ | {"LC_ALL": "C.UTF-8", "LANGUAGE": "", "XXTEA_WORKBENCH_LOCALEDIR": locale_dir}
    help_c = run(["--help"], english).stdout
    examples = help_c.split("Examples:\n", 1)[1].split("\n\n", 1)[0].split("\n")
    with tempfile.TemporaryDirectory() as folder:
        for language in languages:
            locale = make_locale(language, folder)
            if locale is None:
                print(f"skipped: the locale {language} cannot be made here (localedef)")
                return 77
            environment = os.environ | {"LOCPATH": folder, "LC_ALL": locale, "LANGUAGE": "",
                                        "XXTEA_WORKBENCH_LOCALEDIR": locale_dir,
                                        "HOME": folder, "XDG_CONFIG_HOME": f"{folder}/config"}
            patterns, joiners = patterns_of(
                f"{locale_dir}/{language}/LC_MESSAGES/xxtea-workbench.mo")

            def translated(line):
                """A translation, or one put before a joiner and the system's reason."""
                if any(pattern.fullmatch(line) for pattern in patterns):
                    return True
                return any(translated(line[:at]) for joiner in joiners
                           for at in [m.start() for m in re.finditer(re.escape(joiner), line)])

            shown = run(["--help"], environment).stdout
            if shown == help_c:
                print(f"{language}: --help is the English one")
                failed = True
            for line in shown.split("\n"):
                if line and line not in examples and not translated(line):
                    print(f"{language}: --help line not from the catalogue: {line!r}")
                    failed = True
            for arguments in FAILURES:
                for line in run(arguments, environment).stderr.splitlines():
                    message = line.removeprefix("xxtea-workbench: ")
                    if not translated(message) and not translated(message.rstrip(".")):
                        print(f"{language}: {' '.join(arguments)}: not from the catalogue: "
                              f"{line!r}")
                        failed = True
    return 1 if failed else 0


sys.exit(main())
