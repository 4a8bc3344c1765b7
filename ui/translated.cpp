// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/translated.h"

#include <string>
#include <string_view>
#include <vector>

// Looks a message up in the catalogue and turns its UTF-8 into a QString, in one form after
// filling placeholders.
QString Tr(const char* msgid) {
    return QString::fromUtf8(Translated(msgid));
}

QString Tr(const char* msgid, std::initializer_list<QString> args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const QString& arg : args) {
        texts.push_back(arg.toStdString());
    }
    // The views point into the strings, so they are made once the vector is full.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return QString::fromStdString(Formatted(Translated(msgid), views));
}
