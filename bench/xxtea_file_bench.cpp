// Throughput of XxteaFile on large cached files against what bounds it: plain read/write
// copies with 16 KiB and 512 KiB buffers, and the chunk-by-chunk loop of the plain routine
// that XxteaFile used to be; XxteaFile on one thread shows what the pipeline adds. The
// variants alternate round by round so that a change in the machine's load touches all of
// them alike; only the ratios of one run mean anything.
//
//   xxtea_file_bench [--size-mib N[,N...]] [--rounds R] [--dir FOLDER]
//
// One job alone, for its peak memory (the maximum resident set size):
//
//   xxtea_file_bench --make-input FILE MIB
//   /usr/bin/time -v xxtea_file_bench --job FILE [--decrypt]

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t Mib = size_t{1} << 20;
constexpr size_t SmallBuffer = FileChunkSize;
// The one-thread job's buffer; the pipeline's slots are twice as large.
constexpr size_t LargeBuffer = size_t{ChunkGroupSize} * FileChunkSize;

const XxteaKey BenchKey{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

alignas(64) unsigned char CopyBuffer[LargeBuffer];
alignas(64) uint32_t PlainChunk[FileChunkWords];

struct Options {
    std::vector<size_t> sizesMib = {256, 1024};
    int rounds = 5;
    fs::path dir = fs::temp_directory_path();
};

// --- The temporary folder, removed on every way out ---------------------------------------

// Fixed names inside the folder, kept as C strings so that a signal handler can unlink them.
constexpr const char* FileNames[] = {"input", "input.enc", "input.dec", "copy", "plain"};
constexpr int FileCount = sizeof(FileNames) / sizeof(FileNames[0]);
char FolderPath[4096];
char FilePaths[FileCount][4096 + 16];

void RemoveAll() {
    for (const auto& path : FilePaths) {
        if (path[0] != '\0') {
            unlink(path);
        }
    }
    if (FolderPath[0] != '\0') {
        rmdir(FolderPath);
    }
}

extern "C" void RemoveAndExit(int signalNumber) {
    RemoveAll();  // unlink and rmdir only: safe in a signal handler
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

class TempFolder {
  public:
    explicit TempFolder(const fs::path& parent) {
        std::string pattern = (parent / "xxtea_file_bench_XXXXXX").string();
        if (pattern.size() >= sizeof(FolderPath) || mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder in " + parent.string());
        }
        std::strcpy(FolderPath, pattern.c_str());
        for (int i = 0; i < FileCount; ++i) {
            std::snprintf(FilePaths[i], sizeof(FilePaths[i]), "%s/%s", FolderPath, FileNames[i]);
        }
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            signal(signalNumber, RemoveAndExit);
        }
    }
    ~TempFolder() { RemoveAll(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

const char* FilePath(const char* name) {
    for (int i = 0; i < FileCount; ++i) {
        if (std::strcmp(FileNames[i], name) == 0) {
            return FilePaths[i];
        }
    }
    throw std::logic_error(name);
}

// --- The variants -------------------------------------------------------------------------

// Like XxteaFile's own loops: whole buffers however read() and write() split the data.
size_t ReadFull(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw std::runtime_error(std::string("read: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

void WriteFull(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(put);
    }
}

class Files {
  public:
    Files(const char* input, const char* output)
        : in_(open(input, O_RDONLY | O_CLOEXEC)),
          out_(open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
        if (in_ < 0 || out_ < 0) {
            Close();
            throw std::runtime_error(std::string("cannot open ") + input + " or " + output);
        }
    }
    ~Files() { Close(); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    int In() const { return in_; }
    int Out() const { return out_; }

  private:
    void Close() {
        if (in_ >= 0) {
            close(in_);
        }
        if (out_ >= 0) {
            close(out_);
        }
        in_ = out_ = -1;
    }
    int in_;
    int out_;
};

void Copy(size_t bufferSize) {
    Files files(FilePath("input"), FilePath("copy"));
    for (;;) {
        const size_t got = ReadFull(files.In(), CopyBuffer, bufferSize);
        if (got == 0) {
            return;
        }
        WriteFull(files.Out(), CopyBuffer, got);
    }
}

// XxteaFile as it was: one 16 KiB read, the plain routine, one write, chunk after chunk.
void PlainChunkLoop(int32_t direction) {
    Files files(FilePath("input"), FilePath("plain"));
    CipherContext.Direction = direction;
    CipherContext.Key = &BenchKey;
    for (;;) {
        size_t count = ReadFull(files.In(), PlainChunk, sizeof(PlainChunk));
        if (count == 0) {
            return;
        }
        const size_t padding = (4 - count % 4) % 4;
        std::memset(reinterpret_cast<unsigned char*>(PlainChunk) + count, 0, padding);
        count += padding;
        XxteaTransform(PlainChunk, static_cast<int32_t>(count / 4));
        WriteFull(files.Out(), PlainChunk, count);
    }
}

void RunXxteaFile(int32_t direction) {
    if (XxteaFile(FilePath("input"), BenchKey, direction) != FileDone) {
        throw std::runtime_error("XxteaFile failed");
    }
}

void RunOneThread(int32_t direction) {
    FileJobReport report;
    if (XxteaFileJobTuned(FilePath("input"), BenchKey, direction, {}, report, {FileJobOneThread}) !=
        FileDone) {
        throw std::runtime_error("XxteaFile on one thread failed");
    }
}

struct Variant {
    std::string name;
    const char* output;
    std::function<void()> run;
    std::vector<double> seconds;
};

// --- Set-up and checks --------------------------------------------------------------------

void MakeInput(const char* path, size_t bytes) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create the input file");
    }
    uint64_t state = 0x9E3779B97F4A7C15;  // xorshift64: any bytes will do, just not zeros
    auto* words = reinterpret_cast<uint64_t*>(CopyBuffer);
    try {
        for (size_t done = 0; done < bytes; done += sizeof(CopyBuffer)) {
            for (size_t i = 0; i < sizeof(CopyBuffer) / sizeof(uint64_t); ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                words[i] = state;
            }
            WriteFull(fd, CopyBuffer, std::min(sizeof(CopyBuffer), bytes - done));
        }
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) {
        throw std::runtime_error("cannot write the input file");
    }
}

bool SameContents(const char* a, const char* b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    std::vector<char> bx(Mib);
    std::vector<char> by(Mib);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) {
            return false;
        }
    }
    return x.eof() && y.eof();
}

// Before timing anything: XxteaFile must write what the chunk-by-chunk loop writes.
void CheckOutputs() {
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        PlainChunkLoop(direction);
        const char* output = FilePath(direction == DirectionEncrypt ? "input.enc" : "input.dec");
        for (auto* run : {RunXxteaFile, RunOneThread}) {
            run(direction);
            const bool same = SameContents(output, FilePath("plain"));
            unlink(output);
            if (!same) {
                unlink(FilePath("plain"));
                throw std::runtime_error(
                    "XxteaFile's output differs from the chunk-by-chunk loop's");
            }
        }
        unlink(FilePath("plain"));
    }
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<size_t> ParseSizes(const std::string& list) {
    std::vector<size_t> sizes;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        sizes.push_back(std::stoul(list.substr(at, comma - at)));
        at = comma + 1;
    }
    return sizes;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            throw std::invalid_argument("usage: " + std::string(argv[0]) +
                                        " [--size-mib N[,N...]] [--rounds R] [--dir FOLDER]");
        }
        const std::string value = argv[++i];
        if (arg == "--size-mib") {
            options.sizesMib = ParseSizes(value);
        } else if (arg == "--rounds") {
            options.rounds = std::stoi(value);
        } else if (arg == "--dir") {
            options.dir = value;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    if (std::count(options.sizesMib.begin(), options.sizesMib.end(), 0) > 0 || options.rounds < 1) {
        throw std::invalid_argument("the size and the rounds must be at least 1");
    }
    return options;
}

void RunSize(size_t sizeMib, int rounds) {
    const size_t bytes = sizeMib * Mib;
    std::printf("\nfile %zu MiB in %s, %d rounds, %u cores, load %s\n", sizeMib, FolderPath, rounds,
                std::thread::hardware_concurrency(), LoadAverage().c_str());
    MakeInput(FilePath("input"), bytes);
    CheckOutputs();  // also reads the input once more, so it is surely cached

    std::vector<Variant> variants;
    variants.push_back({"XxteaFile encrypt", "input.enc", [] { RunXxteaFile(1); }, {}});
    variants.push_back({"XxteaFile decrypt", "input.dec", [] { RunXxteaFile(0); }, {}});
    variants.push_back({"one thread encrypt", "input.enc", [] { RunOneThread(1); }, {}});
    variants.push_back({"copy 16 KiB", "copy", [] { Copy(SmallBuffer); }, {}});
    variants.push_back({"copy " + std::to_string(LargeBuffer / 1024) + " KiB",
                        "copy",
                        [] { Copy(LargeBuffer); },
                        {}});
    variants.push_back({"plain chunk loop", "plain", [] { PlainChunkLoop(1); }, {}});
    constexpr size_t FirstCopy = 3;

    // Each round starts one variant later, so that none is always first or last.
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < variants.size(); ++k) {
            Variant& v = variants[(k + static_cast<size_t>(round)) % variants.size()];
            const auto start = std::chrono::steady_clock::now();
            v.run();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            v.seconds.push_back(took.count());
            unlink(FilePath(v.output));  // one output at a time on the disk
            // The file system's work for that output (writeback, freeing its blocks) would
            // otherwise fall into the next variant's time; the input's pages stay cached.
            sync();
        }
    }

    std::printf("%-20s %10s %10s %10s %10s\n", "variant", "median s", "MB/s", "best s", "worst s");
    std::vector<double> medians;
    for (const Variant& v : variants) {
        const double median = Median(v.seconds);
        medians.push_back(median);
        const auto [best, worst] = std::minmax_element(v.seconds.begin(), v.seconds.end());
        std::printf("%-20s %10.4f %10.0f %10.4f %10.4f\n", v.name.c_str(), median,
                    static_cast<double>(bytes) / median / 1e6, *best, *worst);
    }
    std::printf("speed ratios of medians    vs %-13s vs %-13s vs plain loop\n",
                variants[FirstCopy].name.c_str(), variants[FirstCopy + 1].name.c_str());
    for (size_t i = 0; i < FirstCopy; ++i) {
        std::printf("%-26s %16.2f %16.2f %13.2f\n", variants[i].name.c_str(),
                    medians[FirstCopy] / medians[i], medians[FirstCopy + 1] / medians[i],
                    medians.back() / medians[i]);
    }
    unlink(FilePath("input"));
}

int Run(const Options& options) {
    TempFolder folder(options.dir);
    for (const size_t sizeMib : options.sizesMib) {
        RunSize(sizeMib, options.rounds);
    }
    std::printf("\nload at the end %s\n", LoadAverage().c_str());
    return 0;
}

// One job on a file the caller made, so that /usr/bin/time sees only its memory.
int RunOneJob(const char* file, int32_t direction) {
    FileJobReport report;
    const int32_t result = XxteaFileJob(file, BenchKey, direction, {}, report);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("result %d, %llu bytes in, %llu out, peak resident %ld KiB\n", result,
                static_cast<unsigned long long>(report.InputBytes),
                static_cast<unsigned long long>(report.OutputBytes), usage.ru_maxrss);
    return result == FileDone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--make-input" && argc == 4) {
            MakeInput(argv[2], std::stoul(argv[3]) * Mib);
            return 0;
        }
        if (mode == "--job" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--decrypt"))) {
            return RunOneJob(argv[2], argc == 4 ? DirectionDecrypt : DirectionEncrypt);
        }
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xxtea_file_bench: %s\n", e.what());
        return 1;
    }
}
