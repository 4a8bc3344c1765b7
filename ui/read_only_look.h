// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Fields that cannot be edited look so: on many desktop styles a read-only field is drawn
// exactly like an editable one.

class QLineEdit;
class QPlainTextEdit;

// Makes `field` read-only or editable. While read-only its background is the palette's
// disabled base colour (the window's colour where that base is no different); editable, it has
// the background it inherits again.
void SetReadOnlyShown(QLineEdit* field, bool readOnly);
void SetReadOnlyShown(QPlainTextEdit* field, bool readOnly);
