// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/translation.h"

#include <cstdlib>
#include <limits>

#if XXTEA_HAVE_GETTEXT
#include <libintl.h>
#endif

const char* Translated(const char* msgid) {
#if XXTEA_HAVE_GETTEXT
    // gettext gives the catalogue's header for "".
    if (*msgid != '\0') {
        return dgettext(TextDomain, msgid);
    }
#endif
    return msgid;
}

const char* TranslatedPlural(const char* singular, const char* plural, uint64_t count) {
#if XXTEA_HAVE_GETTEXT
    // A count past unsigned long's range (on a 32-bit processor) keeps its last six digits,
    // which plural rules look at, and stays above one.
    constexpr uint64_t Largest = std::numeric_limits<unsigned long>::max();
    const uint64_t told = count <= Largest ? count : count % 1000000U + 1000000U;
    return dngettext(TextDomain, singular, plural, static_cast<unsigned long>(told));
#else
    return count == 1 ? singular : plural;
#endif
}

std::string Formatted(std::string_view format, std::span<const std::string_view> args) {
    std::string text;
    text.reserve(format.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        const char kind = format[i + 1];
        size_t index = 0;
        if (kind >= '1' && kind <= '9' && format.substr(i + 2, 2) == "$s") {
            index = static_cast<size_t>(kind - '1');
            i += 3;
        } else if (kind == 's') {
            index = next++;
            i += 1;
        } else {
            text += '%';  // not a placeholder: as it is
            continue;
        }
        if (index < args.size()) {
            text += args[index];
        }
    }
    return text;
}

const char* CatalogueFolder(const char* installed) {
#if XXTEA_HAVE_SECURE_GETENV
    const char* folder = secure_getenv("XXTEA_WORKBENCH_LOCALEDIR");
    // Only an absolute folder: a relative one would move with the current directory.
    if (folder != nullptr && *folder == '/') {
        return folder;
    }
#endif
    return installed;
}

void UseCatalogues(const char* folder, bool utf8) {
#if XXTEA_HAVE_GETTEXT
    (void)bindtextdomain(TextDomain, folder);
    if (utf8) {
        (void)bind_textdomain_codeset(TextDomain, "UTF-8");
    }
#else
    (void)folder;
    (void)utf8;
#endif
}
