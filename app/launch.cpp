// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "app/launch.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

#ifndef XXTEA_WINDOW_RELATIVE
#error "XXTEA_WINDOW_RELATIVE must name the window's program relative to the front program's folder"
#endif

namespace {

// Qt's window options (QGuiApplication, QApplication, the xcb platform), by whether a value
// follows them.
constexpr std::array<std::string_view, 14> QtValueOptions{
    "platform",    "platformpluginpath", "platformtheme", "plugin",       "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry",     "title",
    "style",       "stylesheet",         "session",       "qmljsdebugger"};
constexpr std::array<std::string_view, 5> QtFlagOptions{"reverse", "widgetcount", "nograb",
                                                        "dograb", "sync"};

// Looked up under this name in both folders that WindowProgramPath tries.
constexpr char WindowProgramName[] = "xxtea-workbench-window";

// "-platform" and "--platform" both name Qt's option; "" when `argument` is no option.
std::string_view OptionName(std::string_view argument) {
    // A lone "-" is too short and gives "", which is in neither table, so it selects the command
    // line.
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

bool IsProgram(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// The front program's own file, links resolved, so that a link to it on PATH still finds the
// window beside the real program.
std::string OwnPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // counts as a failure. The empty path then makes WindowProgramPath find nothing.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) {
        return {};
    }
    return std::string(path, static_cast<size_t>(length));
}

}  // namespace

// Stops at the first argument that is not a window option. With "-style fusion encrypt", "-style"
// skips "fusion" and "encrypt" gives Command; without the last word the loop runs out and gives
// Window. A value option that comes last also ends the loop, as Window.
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
    // The bound keeps argv[i + 1] within the arguments: a trailing "-platform" has no value and
    // does not count, nor does an empty one.
    for (int i = 1; i + 1 < argc; ++i) {
        if (OptionName(argv[i]) == "platform" && argv[i + 1][0] != '\0') {
            return true;
        }
    }
    return false;
}

std::string WindowProgramPath(const std::string& self, const std::string& installedRelative) {
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // The slash stays on the folder: "/usr/bin/tool" gives "/usr/bin/", so the name can be
    // appended directly. The program beside this one is tried before the installed place.
    const std::string folder = self.substr(0, slash + 1);
    for (const std::string& candidate :
         {folder + WindowProgramName, folder + installedRelative + "/" + WindowProgramName}) {
        if (IsProgram(candidate)) {
            return candidate;
        }
    }
    return {};
}

int StartWindow(char* argv[]) {
    const std::string window = WindowProgramPath(OwnPath(), XXTEA_WINDOW_RELATIVE);
    if (window.empty()) {
        (void)std::fputs(
            "xxtea-workbench: the window is not installed (it comes with the package "
            "xxtea-workbench).\nThe commands work without it: xxtea-workbench --help\n",
            stderr);
        return 1;
    }
    // On success execv does not return, so the lines after it run only on failure, while errno
    // still holds the reason. The arguments go on unchanged, argv[0] included.
    execv(window.c_str(), argv);
    (void)std::fprintf(stderr, "xxtea-workbench: cannot start the window: %s\n", strerror(errno));
    return 1;
}
