// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/shell_quote.h"

#include "text/characters.h"

namespace {

// Appends only the escapes; the caller must already have opened a $'...' run. It works byte by
// byte, so a multi-byte character becomes several escapes: U+202E (E2 80 AE) gives \342\200\256.
void AppendEscaped(std::string& quoted, std::string_view character) {
    for (const char c : character) {
        switch (c) {
            case '\a':
                quoted += "\\a";
                break;
            case '\b':
                quoted += "\\b";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\v':
                quoted += "\\v";
                break;
            case '\f':
                quoted += "\\f";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default: {
                // \NNN: the byte in three octal digits, as $'...' reads it back.
                const auto byte = static_cast<unsigned char>(c);
                // The unsigned byte keeps the top digit within 0 to 3; 0x1B gives \033.
                quoted += '\\';
                quoted += static_cast<char>('0' + (byte >> 6));
                quoted += static_cast<char>('0' + ((byte >> 3) & 7));
                quoted += static_cast<char>('0' + (byte & 7));
            }
        }
    }
}

}  // namespace

std::string ShellQuoted(std::string_view name) {
    // This must be known before choosing a form, since $'...' has no meaning inside double quotes.
    bool escapes = false;
    for (size_t i = 0; i < name.size(); i += CharacterSize(name.substr(i))) {
        escapes = escapes || ShownAsEscape(name.substr(i, CharacterSize(name.substr(i))));
    }
    // So it's becomes "it's", while a$'b has to take the runs below and becomes 'a$'\''b'.
    if (!escapes && name.find('\'') != std::string_view::npos &&
        name.find_first_of("\"$`\\!") == std::string_view::npos) {
        return "\"" + std::string(name) + "\"";
    }
    // Runs of plain characters in '...', of escapes in $'...', a ' as \' between them.
    enum class Run { None, Plain, Escaped };
    Run run = Run::None;
    std::string quoted;
    // Closes the open run, if any, before opening the next; staying in the same run adds nothing,
    // so neighbouring characters share one pair of quotes.
    const auto enter = [&](Run next) {
        if (run == next) {
            return;
        }
        if (run != Run::None) {
            quoted += '\'';
        }
        if (next == Run::Plain) {
            quoted += '\'';
        } else if (next == Run::Escaped) {
            quoted += "$'";
        }
        run = next;
    };
    for (size_t i = 0; i < name.size();) {
        const size_t size = CharacterSize(name.substr(i));
        const std::string_view character = name.substr(i, size);
        i += size;
        if (character == "'") {
            // Nothing can escape a ' inside '...', so the run ends first and \' stands outside all
            // quotes.
            enter(Run::None);
            quoted += "\\'";
        } else if (ShownAsEscape(character)) {
            enter(Run::Escaped);
            AppendEscaped(quoted, character);
        } else {
            enter(Run::Plain);
            quoted += character;
        }
    }
    // Closes the last run, which would otherwise leave its quote open.
    enter(Run::None);
    // An empty name opens no run, and '' keeps it visible as a word.
    return quoted.empty() ? "''" : quoted;
}
