// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The catalogue's texts as the window shows them: the core's seam (text/translation.h), whose
// texts the window's program has asked for in UTF-8.

#include <QString>
#include <initializer_list>

#include "text/translation.h"

// `msgid` in the user's language.
QString Tr(const char* msgid);

// `msgid` in the user's language with its placeholders ("%s", "%N$s") filled by `args`, in one
// pass, so that a "%s" in an argument (a file's name) stays as it is.
QString Tr(const char* msgid, std::initializer_list<QString> args);
