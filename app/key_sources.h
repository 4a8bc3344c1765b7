#pragma once
// Where the file commands' key comes from: --key, --key-stdin or the environment, exactly one
// of them, into the caller's key and nowhere else.

#include <vector>

#include "app/command_line.h"
#include "app/command_options.h"
#include "cipher/xxtea.h"

// Whether the key sources given can be used together with the files; a usage error was
// reported when not.
bool KeySourcesAgree(const Options& options, const std::vector<const char*>& files,
                     CommandStreams& io);

// The key from --key, --key-stdin or the environment into `key`, which is the only copy kept;
// the line read for it is wiped. ExitSuccess, or the status after the reason was reported.
int ReadKey(const Options& options, CommandStreams& io, XxteaKey& key);
