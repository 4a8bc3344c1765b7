// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The one seam every text of the program passes on its way to the user: the message catalogue
// of the user's language (GNU gettext, domain "xxtea-workbench"), shared by the window and the
// command line. Where the build has no gettext, every text stays as it is written.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

inline constexpr char TextDomain[] = "xxtea-workbench";

// Marks a text written into a table for the catalogue (xgettext reads it); the code that
// shows it translates it there.
#define N_(text) text

// `msgid` in the user's language, or `msgid` itself where the catalogue has none. "" stays "".
const char* Translated(const char* msgid);

// The singular or plural text for `count`, by the language's plural rule.
const char* TranslatedPlural(const char* singular, const char* plural, uint64_t count);

// `format` with its placeholders filled in order: each "%s" takes the next of `args`, "%N$s"
// the Nth (so that a translation may reorder them), and "%%" is "%". Nothing else of a
// translation is read as a directive, so a catalogue cannot make it read past `args`.
std::string Formatted(std::string_view format, std::span<const std::string_view> args);
inline std::string Formatted(std::string_view format,
                             std::initializer_list<std::string_view> args) {
    return Formatted(format, std::span(args.begin(), args.size()));
}

// The folder the catalogues are read from: `installed` (the install prefix's share/locale),
// or the one XXTEA_WORKBENCH_LOCALEDIR names, for a run from the build tree. The variable is
// ignored where the process runs with more rights than its caller (secure_getenv).
const char* CatalogueFolder(const char* installed);

// Once, in each program's main: the domain's folder, and (for the window, which reads every
// text as UTF-8) the catalogues' texts in UTF-8 whatever the locale's character set. The
// caller has set LC_MESSAGES and LC_CTYPE from the environment.
void UseCatalogues(const char* folder, bool utf8);
