// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The front program, `xxtea-workbench`: the commands run here, on the core libraries and the
// C++ library alone; no arguments, or only Qt's window options, start the window's program in
// this process's place.

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "app/launch.h"
#include "cipher/key_memory_platform.h"
#include "cli/command_line.h"
#include "cli/command_signals.h"
#include "cli/descriptor_output.h"
#include "text/translation.h"

int main(int argc, char* argv[]) {
    // Before any option is read: a key given to the process (its argument vector, its
    // environment, a line read later) is never readable by another process of the same user.
    // Failing here is said, and refused, by the key memory once a key comes.
    (void)MakeProcessUndumpable();
    // The texts in the user's language (LC_MESSAGES) and character set (LC_CTYPE); numbers keep
    // the C locale's form, but in calc, which sets the rest of the locale itself.
    (void)std::setlocale(LC_MESSAGES, "");
    (void)std::setlocale(LC_CTYPE, "");
    UseCatalogues(CatalogueFolder(XXTEA_LOCALE_DIR), false);
    if (ChooseLaunchMode(argc, argv) == LaunchMode::Window) {
        return StartWindow(argv);
    }
    const CommandSignals signals;
    DescriptorStream out(STDOUT_FILENO, CommandSignals::Cancel());
    DescriptorStream err(STDERR_FILENO, CommandSignals::Cancel());
    err.setf(std::ios::unitbuf);
    CommandStreams io{out, err};
    io.ErrIsTerminal = isatty(STDERR_FILENO) == 1;
    io.OutIsTerminal = isatty(STDOUT_FILENO) == 1;
    io.KeyVariable = std::getenv(KeyVariableName);
    io.Terminal = "/dev/tty";
    io.Cancel = CommandSignals::Cancel();
    io.EndAtOnce = CommandSignals::EndAtOnce;
    int status = RunCommand(argc, argv, io);
    out.flush();
    if (out.Error() != 0) {
        err << "xxtea-workbench: "
            << Formatted(Translated("write error: %s"), {std::strerror(out.Error())}) << '\n';
        status = ExitFailed;
    }
    err.flush();
    if (err.Error() != 0) {
        status = ExitFailed;
    }
    CommandSignals::EndIfSignalled();
    return status;
}
