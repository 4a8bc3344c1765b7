// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// A file dragged from a file manager names the file to work on: dropped onto the window or onto
// its file name field, it is the window's file, as one chosen in the open dialog. A dragged file
// is only named, never moved.

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QMimeData;
class QWidget;

// The path of the one local file that a drag carries; nothing for several files, a folder, a
// remote address or plain text.
std::optional<QString> DroppedFile(const QMimeData* data);

// Lets such a file be dropped onto `window` and onto `nameField`, which then takes the file
// instead of its address as text: the drop is a copy (or a link) or nothing. While `busy` says
// so (a job reads the name), no drop is taken. `take` is given each dropped file's path.
void LetFilesDropOn(QWidget* window, QLineEdit* nameField, std::function<bool()> busy,
                    std::function<void(const QString&)> take);
