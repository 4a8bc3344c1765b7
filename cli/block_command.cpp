// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/block_command.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "block/block_trace.h"
#include "cipher/key_memory.h"
#include "cli/key_sources.h"
#include "cli/shell_quote.h"
#include "panels/messages.h"
#include "panels/vector_panel.h"
#include "text/test_vectors.h"
#include "text/translation.h"

namespace {

// The most standard input may hold for a block: room for the longest block and blanks around
// it. More is refused as the window refuses too long a block, without reading it all.
constexpr size_t BlockInputMaxBytes = 16 * MaxBlockDigits;

struct BlockRequest {
    int32_t direction = DirectionEncrypt;
    const char* text = nullptr;  // nullptr or "-": standard input
    int vector = 0;              // a known-answer row, 1 to TestVectorCount; 0: none
    bool trace = false;
    TraceDetail detail = TraceDetail::Rounds;
};

bool FromStdin(const BlockRequest& request) {
    return request.text == nullptr || std::string_view(request.text) == "-";
}

// The row of --vector's text, or 0 when it is not a row's number.
int VectorRow(std::string_view text) {
    int row = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || row > TestVectorCount) {
            return 0;
        }
        row = row * 10 + (c - '0');
    }
    return row <= TestVectorCount ? row : 0;
}

// A known-answer row is the whole input, as choosing it in the window locks the fields and
// leaves only Encrypt Block.
bool VectorAgrees(const BlockRequest& request, const Options& options, CommandStreams& io) {
    if (options.vectors > 1) {
        Usage(io, Formatted(Translated("%s given more than once"), {"--vector"}));
    } else if (request.vector == 0) {
        Usage(io, Formatted(Translated("--vector takes a known-answer row from 1 to %s, not %s"),
                            {std::to_string(TestVectorCount), ShellQuoted(options.vector)}));
    } else if (request.direction != DirectionEncrypt) {
        Usage(io, Translated(
                      "--vector goes with block encrypt only: the row's plaintext is encrypted"));
    } else if (request.text != nullptr) {
        Usage(io, Translated("--vector takes no TEXT: the row's plaintext is the block"));
    } else if (options.keys > 0 || options.keyFiles > 0 || options.keyStdin) {
        Usage(io, Translated("--vector takes no key: the row's key is used"));
    } else {
        return true;
    }
    return false;
}

// The request the command line makes, or false after its usage error was reported.
bool ParseRequest(const std::vector<const char*>& arguments, const Options& options,
                  CommandStreams& io, BlockRequest& request) {
    const std::string_view direction = arguments.empty() ? "" : arguments.front();
    if (direction != "encrypt" && direction != "decrypt") {
        Usage(io, arguments.empty() ? std::string(Translated("block needs encrypt or decrypt"))
                                    : Formatted(Translated("block encrypts or decrypts, not %s"),
                                                {ShellQuoted(direction)}));
        return false;
    }
    request.direction = direction == "encrypt" ? DirectionEncrypt : DirectionDecrypt;
    if (arguments.size() > 2) {
        Usage(io, Translated("block takes one TEXT; put a block with blanks in quotes"));
        return false;
    }
    request.text = arguments.size() == 2 ? arguments[1] : nullptr;
    if (options.outputs > 0) {
        Usage(io,
              Formatted(Translated("%s writes no file: -o is for encrypt and decrypt"), {"block"}));
        return false;
    }
    request.trace = options.trace;
    if (options.traceDetail != nullptr) {
        const std::string_view detail = options.traceDetail;
        if (detail != "rounds" && detail != "steps") {
            Usage(io, Formatted(Translated("--trace shows rounds or steps, not %s"),
                                {ShellQuoted(detail)}));
            return false;
        }
        request.detail = detail == "steps" ? TraceDetail::Steps : TraceDetail::Rounds;
    }
    if (options.vector != nullptr) {
        request.vector = VectorRow(options.vector);
        return VectorAgrees(request, options, io);
    }
    const std::vector<const char*> data{FromStdin(request) ? "-" : request.text};
    return KeySourcesAgree(options, data, io);
}

// Standard input to its end, at most BlockInputMaxBytes of it: ExitSuccess, or ExitFailed
// after a read error or too long an input was reported (nothing said when a signal came).
int ReadInput(CommandStreams& io, std::string& text) {
    // Nothing to put back while waiting: a signal may end the program at once.
    if (io.EndAtOnce != nullptr) {
        io.EndAtOnce(true);
    }
    std::array<char, 4096> chunk{};
    int error = 0;
    bool interrupted = false;
    while (text.size() <= BlockInputMaxBytes) {
        const ssize_t got = read(io.InFd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR && (io.Cancel == nullptr || !io.Cancel->load())) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            interrupted = got < 0 && errno == EINTR;
            break;
        }
        text.append(chunk.data(), static_cast<size_t>(got));
    }
    if (io.EndAtOnce != nullptr) {
        io.EndAtOnce(false);
    }
    if (interrupted) {
        return ExitFailed;
    }
    if (error != 0) {
        Message(io,
                Formatted(Translated("cannot read standard input: %s"), {std::strerror(error)}));
        return ExitFailed;
    }
    if (text.size() > BlockInputMaxBytes) {
        Message(io, ErrorBoxText(TooLongBlockError().what()));
        return ExitFailed;
    }
    return ExitSuccess;
}

// The key of the request into `key`: the row's, as the window loads it, or the file
// commands' sources', asked for once since nothing is written that a typo could lose.
// A key file that is standard input is refused while the text comes from there too.
int RequestKey(const std::optional<VectorRowTexts>& row, const KeyFrom& from, CommandStreams& io,
               XxteaKey& key) {
    if (!row) {
        return ReadKey(from, io, KeyPrompt::Once, key);
    }
    const std::array<std::string, 4>& words = row->Key.Words;
    ParseKeyWords({words[0], words[1], words[2], words[3]}, key);
    return ExitSuccess;
}

int RunBlock(const BlockRequest& request, const Options& options, CommandStreams& io) {
    std::optional<VectorRowTexts> row;
    std::string text;
    if (request.vector != 0) {
        row = LoadVectorRow(TestVectors[static_cast<size_t>(request.vector) - 1]);
        text = row->PlainText;
    } else if (!FromStdin(request)) {
        text = request.text;
    } else if (const int status = ReadInput(io, text); status != ExitSuccess) {
        return status;
    }
    // The block is read before the key, as in the window: a text that does not convert is
    // reported without a key asked for.
    std::string bytes;
    try {
        bytes = ReadBlockText(text);
    } catch (const ConversionError& error) {
        Message(io, ErrorBoxText(error.what()));
        return ExitFailed;
    }
    const Secret<XxteaKey> key;
    if (const int status = RequestKey(row, {options, !row && FromStdin(request)}, io, *key);
        status != ExitSuccess) {
        return status;
    }
    if (request.trace) {
        io.Out << TraceBlockBytes(bytes, *key, request.direction, request.detail);
    }
    const std::string result = TransformBlockBytes(bytes, *key, request.direction);
    io.Out << result << '\n';
    if (!row) {
        return ExitSuccess;
    }
    const std::string_view verdict = VectorVerdict(result, row->ExpectedCiphertext);
    io.Out << verdict << '\n';
    return verdict == "MATCH" ? ExitSuccess : ExitFailed;
}

}  // namespace

int RunBlockCommand(const std::vector<const char*>& arguments, const Options& options,
                    CommandStreams& io) {
    BlockRequest request;
    if (!ParseRequest(arguments, options, io, request)) {
        return ExitUsage;
    }
    try {
        return RunBlock(request, options, io);
    } catch (const KeyMemoryError& error) {
        Message(io, error.what());
        return ExitFailed;
    }
}
