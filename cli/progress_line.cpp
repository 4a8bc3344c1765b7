// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/progress_line.h"

#include "text/message_parts.h"
#include "text/translation.h"

std::string ProgressLine(uint64_t done, uint64_t total, double seconds) {
    // Integer division rounds down, so 12 of 256 MiB shows 4, and 100 appears only once done
    // reaches total. A total of zero counts as complete, which avoids dividing by it.
    const std::string percent = std::to_string(total == 0 ? 100 : done * 100 / total);
    std::string line =
        Formatted(Translated("%s MiB of %s MiB"), {MebibyteText(static_cast<double>(done)),
                                                   MebibyteText(static_cast<double>(total))}) +
        "  " + std::string(percent.size() < 3 ? 3 - percent.size() : 0, ' ') + percent + '%';
    // Until time has passed there is no rate to divide out.
    if (seconds > 0) {
        line += "  " + MebibyteText(static_cast<double>(done) / seconds) + " MiB/s";
    }
    return line;
}
