// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window's file job outside the window, for checks that need a process of its own (a power
// cut, a kill): the call its job runner makes on its thread, XxteaFileJob with the name, the
// key, the direction, an observer and the options it gives, the output synced as there.
//
//   window_job_tool encrypt|decrypt K1,K2,K3,K4 FILE [--replace] [--no-sync]
//
// --no-sync is not the window's: it lets the power-cut check show that it can fail.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt K1,K2,K3,K4 FILE [--replace] [--no-sync]\n",
                     argv[0]);
        return 2;
    }
    XxteaKey key{};
    std::string words = argv[2];
    for (auto& word : key) {
        const size_t comma = words.find(',');
        word = static_cast<uint32_t>(std::strtoul(words.substr(0, comma).c_str(), nullptr, 16));
        words = comma == std::string::npos ? "" : words.substr(comma + 1);
    }
    FileJobOptions options;
    options.Replace = false;
    for (int i = 4; i < argc; ++i) {
        const std::string_view option = argv[i];
        options.Replace = options.Replace || option == "--replace";
        options.Sync = options.Sync && option != "--no-sync";
    }
    const int32_t direction =
        std::string_view(argv[1]) == "decrypt" ? DirectionDecrypt : DirectionEncrypt;
    FileJobReport report;
    const std::string_view name = argv[3];
    XxteaFileJob(
        name, key, direction, [](uint64_t, uint64_t) { return true; }, options, report);
    if (report.Result != FileDone) {
        std::fprintf(stderr, "%s\n",
                     FileJobFailureText(report, name, report.Output.View()).c_str());
        return 1;
    }
    return 0;
}
