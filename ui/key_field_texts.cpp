// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/key_field_texts.h"

#include <QByteArray>
#include <QLineEdit>
#include <QScopeGuard>
#include <cstring>

#include "cipher/secure_wipe.h"

KeyFieldTexts::KeyFieldTexts(const std::array<QLineEdit*, 4>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        QByteArray utf8 = fields[i]->text().toUtf8();
        const auto wipe =
            qScopeGuard([&utf8] { SecureWipe(utf8.data(), static_cast<size_t>(utf8.size())); });
        texts_[i] = SecretBytes(static_cast<size_t>(utf8.size()));
        std::memcpy(texts_[i].Data(), utf8.constData(), texts_[i].Size());
    }
}

std::array<std::string_view, 4> KeyFieldTexts::Views() const {
    std::array<std::string_view, 4> views;
    for (size_t i = 0; i < texts_.size(); ++i) {
        views[i] = {texts_[i].Data(), texts_[i].Size()};
    }
    return views;
}
