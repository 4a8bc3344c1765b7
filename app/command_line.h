#pragma once
// The program's command line beside its window: `encrypt` and `decrypt` a file, `self-test`
// the block cipher against the known-answer table, `--help`, `--version`. Commands need only
// QtCore, so they run with no display; which way the program runs is decided from the
// arguments alone, before any window system is touched.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Exit statuses, as GNU tools use them.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailed = 1;  // the job or the self-test failed
inline constexpr int ExitUsage = 2;   // the command line itself is wrong

// The environment variable a key may come from, so that it stays out of the process list.
inline constexpr char KeyVariableName[] = "XXTEA_WORKBENCH_KEY";

enum class LaunchMode {
    Window,   // no arguments, or only Qt's own window options (-platform offscreen, -style ...)
    Command,  // anything else, errors included: the command line reports them
};

// argv[1..argc-1] decide: the window opens only when every argument is one of Qt's window
// options with its value.
LaunchMode ChooseLaunchMode(int argc, const char* const* argv);

// True when the arguments name a Qt platform plugin (-platform NAME), which needs no display.
bool NamesPlatform(int argc, const char* const* argv);

// What a command reads and writes besides its files.
struct CommandStreams {
    std::istream& In;   // --key-stdin reads its line here
    std::ostream& Out;  // help, version, the self-test's rows
    std::ostream& Err;  // errors, and the progress line when ErrIsTerminal
    bool ErrIsTerminal = false;
    std::optional<std::string> KeyVariable = {};  // the value of XXTEA_WORKBENCH_KEY, if set
    std::function<bool()> Interrupted = {};       // may be empty; true stops a file job
    std::function<double()> Seconds = {};         // a monotonic clock; empty: std::steady_clock
};

// Runs the command in `arguments` (raw bytes, arguments[0] being the program) and returns
// its exit status. Nothing here touches a window system.
int RunCommand(const std::vector<std::string>& arguments, CommandStreams& io);

// One state of the progress line, without the carriage return that rewrites it:
// "  12.0 MiB of 256.0 MiB   4%  310.5 MiB/s".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);
