// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Where the file commands' key comes from: --key, --key-file, --key-stdin or the environment,
// at most one of them, else the terminal; into the caller's key and nowhere else.

#include <cstdint>
#include <vector>

#include "cipher/xxtea.h"
#include "cli/command_options.h"
#include "cli/command_streams.h"

// Whether the key sources given can be used together with the files; a usage error was
// reported when not.
bool KeySourcesAgree(const Options& options, const std::vector<const char*>& files,
                     CommandStreams& io);

// The key sources given, and whether a FILE of - reads the data from standard input.
struct KeyFrom {
    const Options& options;
    bool dataOnStdin = false;
};

// The key into `key`, which should be in the key memory: from the source given, else asked for
// on the terminal without echo, twice for `direction` encrypt. Every line read for it is in
// the key memory too, and a key's text in argv or the environment is blanked once read. A key
// file that is standard input while it holds the data is a usage error. ExitSuccess, or the
// status after the reason was reported (ExitFailed with nothing said when a signal came: the
// caller ends by it).
int ReadKey(const KeyFrom& from, CommandStreams& io, int32_t direction, XxteaKey& key);

// How often a key typed on the terminal is asked for: twice where a typo would write an
// output no one can decrypt, once where nothing is written.
enum class KeyPrompt { Once, Twice };
// ReadKey, asking on the terminal as `prompt` says.
int ReadKey(const KeyFrom& from, CommandStreams& io, KeyPrompt prompt, XxteaKey& key);
