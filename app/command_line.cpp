#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <istream>
#include <ostream>
#include <string_view>

#include "block/block_text.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/test_vectors.h"

#ifndef XXTEA_VERSION
#error "XXTEA_VERSION must name the program's version"
#endif

namespace {

constexpr std::string_view Program = "xxtea-workbench";

constexpr std::string_view HelpText =
    "Usage: xxtea-workbench [QT-OPTION...]\n"
    "  or:  xxtea-workbench encrypt|decrypt FILE [--key K1,K2,K3,K4 | --key-stdin]\n"
    "  or:  xxtea-workbench self-test\n"
    "\n"
    "With no command, or only Qt's window options (-platform offscreen, -style NAME),\n"
    "opens the XXTEA Workbench window. The commands need no display.\n"
    "\n"
    "Commands:\n"
    "  encrypt FILE     encrypt FILE with XXTEA into FILE.enc, replacing any such file\n"
    "  decrypt FILE     decrypt FILE into FILE.dec, replacing any such file\n"
    "  self-test        check the block cipher against its 20 known-answer vectors\n"
    "\n"
    "Options:\n"
    "  --key K1,K2,K3,K4  the 128-bit key as four hexadecimal words of 1 to 8 digits\n"
    "  --key-stdin        read the key, in the same form, from the first line of\n"
    "                     standard input\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Without --key or --key-stdin the key is taken from the environment variable\n"
    "XXTEA_WORKBENCH_KEY. A key given with --key can be seen by other users in the\n"
    "process list; --key-stdin and the environment variable keep it out of it.\n"
    "On a terminal, a progress line is shown on standard error while a file is\n"
    "processed.\n"
    "\n"
    "The output is the input's 16 KiB chunks transformed in turn, as the window writes\n"
    "it; decrypting gives back the plaintext followed by up to 3 zero bytes.\n"
    "\n"
    "Exit status: 0 on success, 1 when the file job or the self-test failed,\n"
    "2 when the command line is wrong.\n";

// Qt's window options (QGuiApplication, QApplication, the xcb platform), by whether a value
// follows them.
constexpr std::array<std::string_view, 14> QtValueOptions{
    "platform",    "platformpluginpath", "platformtheme", "plugin",       "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry",     "title",
    "style",       "stylesheet",         "session",       "qmljsdebugger"};
constexpr std::array<std::string_view, 5> QtFlagOptions{"reverse", "widgetcount", "nograb",
                                                        "dograb", "sync"};

// "-platform" and "--platform" both name Qt's option; "" when `argument` is no option.
std::string_view OptionName(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') {
        return {};
    }
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    return argument;
}

template <size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

void Usage(CommandStreams& io, std::string_view message) {
    io.Err << Program << ": " << message << "\nTry '" << Program
           << " --help' for more information.\n";
}

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// Splits "K1,K2,K3,K4" and parses the words as the window parses its four key fields, with the
// window's error text for a word that is not hexadecimal.
std::optional<XxteaKey> ParseKeyList(std::string_view text, CommandStreams& io) {
    std::array<std::string_view, 4> words;
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view word = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (count < words.size()) {
            words[count] = word;
        }
        ++count;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != words.size()) {
        Usage(io, "the key must be four hexadecimal words separated by commas (K1,K2,K3,K4)");
        return std::nullopt;
    }
    try {
        return ParseKeyWords(words);
    } catch (const ConversionError& e) {
        Usage(io, "invalid key: " + std::string(e.Message()));
        return std::nullopt;
    }
}

// The key from --key, --key-stdin or the environment, in that order of choice.
std::optional<XxteaKey> ReadKey(const QCommandLineParser& parser, const QCommandLineOption& key,
                                const QCommandLineOption& keyStdin, CommandStreams& io) {
    if (parser.isSet(key) && parser.isSet(keyStdin)) {
        Usage(io, "--key and --key-stdin cannot be used together");
        return std::nullopt;
    }
    std::string text;
    if (parser.isSet(key)) {
        text = parser.value(key).toStdString();
    } else if (parser.isSet(keyStdin)) {
        if (!std::getline(io.In, text)) {
            Usage(io, "--key-stdin: no key on standard input");
            return std::nullopt;
        }
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
    } else if (io.KeyVariable) {
        text = *io.KeyVariable;
    } else {
        Usage(io, std::string("no key given: use --key, --key-stdin or ") + KeyVariableName);
        return std::nullopt;
    }
    std::optional<XxteaKey> parsed = ParseKeyList(text, io);
    SecureWipe(text.data(), text.size());
    return parsed;
}

std::string Mebibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// The progress line appears only for an input of a MiB or more once the job has run for
// half a second, so that quick jobs stay silent, and is redrawn at most four times a second.
constexpr uint64_t ProgressMinimumBytes = 1024 * 1024;
constexpr double ProgressDelay = 0.5;
constexpr double ProgressInterval = 0.25;

int RunFileJob(const std::string& fileName, const XxteaKey& key, int32_t direction,
               CommandStreams& io) {
    const std::function<double()> seconds = io.Seconds ? io.Seconds : [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const double start = seconds();
    double lastDrawn = 0;
    bool drawn = false;
    size_t drawnWidth = 0;
    const auto draw = [&](uint64_t done, uint64_t total, double now) {
        std::string line = ProgressLine(done, total, now - start);
        const size_t width = line.size();
        // Blanks over whatever a longer previous line left.
        if (width < drawnWidth) {
            line.append(drawnWidth - width, ' ');
        }
        io.Err << '\r' << line << std::flush;
        drawnWidth = width;
        drawn = true;
        lastDrawn = now;
    };

    const FileProgress progress = [&](uint64_t done, uint64_t total) {
        if (io.Interrupted && io.Interrupted()) {
            return false;
        }
        if (io.ErrIsTerminal && total >= ProgressMinimumBytes) {
            const double now = seconds();
            if (drawn ? now - lastDrawn >= ProgressInterval : now - start >= ProgressDelay) {
                draw(done, total, now);
            }
        }
        return true;
    };

    FileJobReport report;
    // The report takes errno as the job finds it, and refusing an input that is no regular
    // file fails no call: start from "no error" so that the refusal is not blamed on an
    // earlier call's errno.
    errno = 0;
    XxteaFileJob(fileName.c_str(), key, direction, progress, report);
    if (drawn) {
        if (report.Result == FileDone) {
            draw(report.InputBytes, report.InputBytes, seconds());
        }
        io.Err << '\n';
    }
    if (report.Result == FileDone) {
        return ExitSuccess;
    }
    std::string reason = FileJobFailureText(report, fileName, XxteaOutputName(fileName, direction));
    io.Err << Program << ": " << (reason.empty() ? "the file job failed" : reason) << '\n';
    return ExitFailed;
}

// Each row through the block path as the vector panel runs it: the key shown as words, the
// plaintext encrypted and compared with the expected ciphertext, and decrypted back as well.
int RunSelfTest(CommandStreams& io) {
    size_t width = 0;
    for (const TestVectorStruct& row : TestVectors) {
        width = std::max(width, row.Name.size());
    }
    int matches = 0;
    for (const TestVectorStruct& row : TestVectors) {
        bool match = false;
        try {
            const KeyTexts key = FormatKey(row.Key);
            const std::array<std::string_view, 4> words{key.Words[0], key.Words[1], key.Words[2],
                                                        key.Words[3]};
            const std::string cipher = TransformHexBlock(row.PlainText, words, DirectionEncrypt);
            match = cipher == UpperCase(row.CipherText) &&
                    TransformHexBlock(cipher, words, DirectionDecrypt) == UpperCase(row.PlainText);
        } catch (const ConversionError&) {
            match = false;
        }
        matches += match ? 1 : 0;
        io.Out << row.Name << std::string(width - row.Name.size() + 2, ' ')
               << (match ? "MATCH" : "FAILURE") << '\n';
    }
    io.Out << matches << " of " << TestVectorCount << " vectors match\n";
    return matches == TestVectorCount ? ExitSuccess : ExitFailed;
}

}  // namespace

LaunchMode ChooseLaunchMode(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = OptionName(argv[i]);
        if (Contains(QtValueOptions, name)) {
            ++i;  // its value
        } else if (!Contains(QtFlagOptions, name)) {
            return LaunchMode::Command;
        }
    }
    return LaunchMode::Window;
}

bool NamesPlatform(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (OptionName(argv[i]) == "platform" && argv[i + 1][0] != '\0') {
            return true;
        }
    }
    return false;
}

int RunCommand(const std::vector<std::string>& arguments, CommandStreams& io) {
    QStringList decoded;
    for (const std::string& argument : arguments) {
        decoded << QString::fromLocal8Bit(argument);
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    const QCommandLineOption key("key", QString(), "K1,K2,K3,K4");
    const QCommandLineOption keyStdin("key-stdin");
    parser.addOptions({help, version, key, keyStdin});
    if (!parser.parse(decoded)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.front();
            Usage(io,
                  "unknown option " + Quoted((name.size() == 1 ? "-" : "--") + name.toStdString()));
        } else {
            Usage(io, parser.errorText().toStdString());
        }
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        io.Out << HelpText;
        return ExitSuccess;
    }
    if (parser.isSet(version)) {
        io.Out << Program << ' ' << XXTEA_VERSION << '\n';
        return ExitSuccess;
    }

    // The positional arguments' own bytes: a file name need not be valid in the locale's
    // encoding, and decoding it would name another file. They are whole arguments, in order.
    std::vector<std::string> positional;
    size_t next = 1;
    for (const QString& value : parser.positionalArguments()) {
        while (next < arguments.size() && decoded[static_cast<qsizetype>(next)] != value) {
            ++next;
        }
        positional.push_back(next < arguments.size() ? arguments[next++] : value.toStdString());
    }

    if (positional.empty()) {
        Usage(io, "no command given (encrypt, decrypt or self-test)");
        return ExitUsage;
    }
    const std::string& command = positional.front();
    if (command == "self-test") {
        if (positional.size() > 1) {
            Usage(io, "self-test takes no file");
            return ExitUsage;
        }
        if (parser.isSet(key) || parser.isSet(keyStdin)) {
            Usage(io, "self-test takes no key: the vectors bring their own");
            return ExitUsage;
        }
        return RunSelfTest(io);
    }
    if (command != "encrypt" && command != "decrypt") {
        Usage(io, "unknown command " + Quoted(command));
        return ExitUsage;
    }
    if (positional.size() != 2) {
        Usage(io,
              positional.size() < 2 ? command + ": no FILE given" : command + " takes one FILE");
        return ExitUsage;
    }
    std::optional<XxteaKey> parsedKey = ReadKey(parser, key, keyStdin, io);
    if (!parsedKey) {
        return ExitUsage;
    }
    const int32_t direction = command == "encrypt" ? DirectionEncrypt : DirectionDecrypt;
    const int status = RunFileJob(positional[1], *parsedKey, direction, io);
    SecureWipe(parsedKey->data(), sizeof(XxteaKey));
    return status;
}

std::string ProgressLine(uint64_t done, uint64_t total, double seconds) {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    std::string line = Mebibytes(done) + " of " + Mebibytes(total);
    char tail[48];
    if (seconds > 0) {
        std::snprintf(tail, sizeof tail, "  %3d%%  %.1f MiB/s", percent,
                      static_cast<double>(done) / (1024.0 * 1024.0) / seconds);
    } else {
        std::snprintf(tail, sizeof tail, "  %3d%%", percent);
    }
    return line + tail;
}
