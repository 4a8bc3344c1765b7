// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file job on large files against what bounds it: a plain read/write copy with 512 KiB
// buffers, the same copy followed by fsync (the job syncs its output before naming it), a copy
// with 16 KiB buffers, and the chunk kernel alone on as many bytes in cache (the job's CPU
// seconds should be the copy's plus the kernel's). Each run's wall time and CPU seconds
// (user + system of the whole process, all threads) are kept. The job also runs without its
// early write-back, without its sync and on one thread, to show what each part costs. The
// variants alternate round by round so that a change in the machine's load touches all of
// them alike; only the ratios of one run mean anything. Then each chunk path on one core, in
// GB/s and in cycles per byte at the core's clock measured beside it.
//
//   xxtea_file_bench [--size-mib N[,N...]] [--rounds R] [--dir FOLDER]
//   xxtea_file_bench --threshold [--size-mib ...] [--rounds R] [--dir FOLDER]
//
// --threshold runs the job on one thread and as a pipeline at each size (1, 4, 16, 64 and
// 256 MiB unless given), with and without its sync: the pipeline pays from the size where
// it wins. Small sizes repeat each run's job until it moves 64 MiB, for steadier figures.
//
// Many small files in one batch, as one command of the command line runs them: the batch's
// ways of syncing a group, each job synced alone, the batch without its sync followed by one
// syncfs, and a read/write copy of each file (as cp does) with and without one syncfs:
//
//   xxtea_file_bench --batch N --size-kib K [--rounds R] [--dir FOLDER]
//
// One job alone, for its peak memory (the maximum resident set size):
//
//   xxtea_file_bench --make-input FILE MIB
//   xxtea_file_bench --job FILE [--decrypt]

#include <fcntl.h>
#include <sched.h>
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
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/core_clock.h"
#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/file_job/file_batch.h"
#include "cipher/file_job/file_job.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t Mib = size_t{1} << 20;
constexpr size_t SmallBuffer = FileChunkSize;
// The copy the job is held against, as since its first benchmark: 512 KiB buffers.
constexpr size_t LargeBuffer = size_t{512} << 10;
// Runs of smaller files repeat their work until they moved this much.
constexpr size_t LeastBytesPerRun = 64 * Mib;

const XxteaKey BenchKey{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

alignas(64) unsigned char CopyBuffer[LargeBuffer];
alignas(64) uint32_t PlainChunk[FileChunkWords];
// One group of chunks and its scratch, for the kernel alone.
alignas(64) uint32_t KernelWords[size_t{ChunkGroupSize} * FileChunkWords];
alignas(64) uint32_t KernelScratch[ChunkScratchWords];

struct Options {
    std::vector<size_t> sizesMib = {256, 1024};
    int rounds = 5;
    fs::path dir = fs::temp_directory_path();
    bool threshold = false;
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

void Copy(size_t bufferSize, bool sync) {
    Files files(FilePath("input"), FilePath("copy"));
    for (;;) {
        const size_t got = ReadFull(files.In(), CopyBuffer, bufferSize);
        if (got == 0) {
            break;
        }
        WriteFull(files.Out(), CopyBuffer, got);
    }
    if (sync && fsync(files.Out()) != 0) {
        throw std::runtime_error(std::string("fsync: ") + std::strerror(errno));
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

// The kernel on `bytes` of whole groups, one group in cache after another, as the one-thread
// job transforms each buffer it read.
void KernelOnly(size_t bytes) {
    constexpr size_t GroupBytes = sizeof(KernelWords);
    for (size_t done = 0; done < bytes; done += GroupBytes) {
        XxteaTransformChunksKeyed(KernelWords, ChunkGroupSize, BenchKey, DirectionEncrypt,
                                  KernelScratch);
    }
}

struct JobWay {
    int32_t workers = FileJobAutoWorkers;
    bool sync = true;
    bool writeBack = true;
    bool positional = true;  // false: the ordered ring between the files too
};

void RunJob(int32_t direction, const JobWay& way) {
    FileJobOptions options;
    options.Sync = way.sync;
    FileJobReport report;
    if (XxteaFileJobTuned(FilePath("input"), BenchKey, direction, {}, options, report,
                          {way.workers, way.writeBack, way.positional}) != FileDone) {
        throw std::runtime_error("the file job failed: " + std::to_string(report.Error));
    }
}

// The workers the job would give a large file here.
int32_t PipelineWorkers() {
    return FileJobWorkers(uint64_t{1} << 40);
}

struct Variant {
    std::string name;
    const char* output;
    std::function<void()> run;
    std::vector<double> seconds = {};
    std::vector<double> cpu = {};
    std::vector<double> switches = {};  // voluntary context switches, all threads
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process's voluntary context switches so far: each wait of a thread for another (or for
// a lock) is one.
double VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw);
}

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

// Before timing anything: every way of the job must write what the chunk-by-chunk loop
// writes.
void CheckOutputs() {
    const JobWay ways[] = {{}, {FileJobOneThread}, {1}, {3}};
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        PlainChunkLoop(direction);
        const char* output = FilePath(direction == DirectionEncrypt ? "input.enc" : "input.dec");
        for (const JobWay& way : ways) {
            RunJob(direction, way);
            const bool same = SameContents(output, FilePath("plain"));
            unlink(output);
            if (!same) {
                unlink(FilePath("plain"));
                throw std::runtime_error("the job's output differs from the chunk-by-chunk loop's");
            }
        }
        unlink(FilePath("plain"));
    }
}

unsigned UsableCores() {
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof(cores), &cores) == 0
               ? static_cast<unsigned>(CPU_COUNT(&cores))
               : std::thread::hardware_concurrency();
}

const char* PathName(ChunkPath path) {
    switch (path) {
        case ChunkPath::Plain:
            return "plain";
        case ChunkPath::Sse2:
            return "SSE2";
        case ChunkPath::Avx2:
            return "AVX2";
        case ChunkPath::Avx512:
            return "AVX-512";
        case ChunkPath::Simd128:
            return "SIMD128";
    }
    return "?";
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
    bool sizesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threshold") {
            options.threshold = true;
            continue;
        }
        if (i + 1 >= argc) {
            throw std::invalid_argument(
                "usage: " + std::string(argv[0]) +
                " [--threshold] [--size-mib N[,N...]] [--rounds R] [--dir FOLDER]");
        }
        const std::string value = argv[++i];
        if (arg == "--size-mib") {
            options.sizesMib = ParseSizes(value);
            sizesGiven = true;
        } else if (arg == "--rounds") {
            options.rounds = std::stoi(value);
        } else if (arg == "--dir") {
            options.dir = value;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    if (options.threshold && !sizesGiven) {
        options.sizesMib = {1, 4, 16, 64, 256};
    }
    if (std::count(options.sizesMib.begin(), options.sizesMib.end(), 0) > 0 || options.rounds < 1) {
        throw std::invalid_argument("the size and the rounds must be at least 1");
    }
    return options;
}

// Each round runs the variants in a new order (the same in every run of the benchmark), so
// that none always comes first or after the same one: what a variant leaves behind changes
// the next one's time, as free memory in large or small pieces and write-back still going
// do. A run repeats its variant `repeats` times; its figures are per repeat.
void Measure(std::vector<Variant>& variants, int rounds, size_t repeats) {
    std::mt19937 shuffle(20);
    std::vector<size_t> order(variants.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const size_t k : order) {
            Variant& v = variants[k];
            const double cpuBefore = CpuSeconds();
            const double switchesBefore = VoluntarySwitches();
            const auto start = std::chrono::steady_clock::now();
            for (size_t r = 0; r < repeats; ++r) {
                v.run();
                // One output at a time on the disk. It goes before its writeback starts (or
                // after its sync), so it costs no more disk work, and the next variant gets its
                // freed memory at once: after a pause (a sync, for instance) a virtual machine
                // may have handed free memory back to its host, and each page of the next
                // output then costs a fault on the host, which made copies of 1 GiB two to
                // three times slower here.
                unlink(FilePath(v.output));
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            const auto n = static_cast<double>(repeats);
            v.seconds.push_back(took.count() / n);
            v.cpu.push_back((CpuSeconds() - cpuBefore) / n);
            v.switches.push_back((VoluntarySwitches() - switchesBefore) / n);
        }
    }
}

void PrintRuns(const std::vector<Variant>& variants, size_t bytes) {
    std::printf("%-28s %9s %9s %8s %9s %9s %9s %9s\n", "variant", "median s", "CPU s", "MB/s",
                "best s", "worst s", "most CPU", "vol. cs");
    for (const Variant& v : variants) {
        const double median = Median(v.seconds);
        const auto [best, worst] = std::minmax_element(v.seconds.begin(), v.seconds.end());
        std::printf("%-28s %9.4f %9.4f %8.0f %9.4f %9.4f %9.4f %9.0f\n", v.name.c_str(), median,
                    Median(v.cpu), static_cast<double>(bytes) / median / 1e6, *best, *worst,
                    *std::max_element(v.cpu.begin(), v.cpu.end()), Median(v.switches));
    }
    std::printf("wall seconds / CPU seconds, round by round:\n");
    for (const Variant& v : variants) {
        std::printf("%-28s", v.name.c_str());
        for (size_t i = 0; i < v.seconds.size(); ++i) {
            std::printf(" %.4f/%.4f", v.seconds[i], v.cpu[i]);
        }
        std::printf("\n");
    }
}

// One core's speed of each chunk path on one group in cache (1 MiB), against the copy's speed of
// this run (the figures the worker count is chosen by), and in cycles per byte. The paths take
// turns round by round, each beside the core's clock measured just before and after it; a
// round's figure is the best of a few calls in each direction, and the medians are shown.
void PrintChunkPaths(double copyMbPerSecond, int rounds) {
    struct PathRuns {
        ChunkPath path;
        std::vector<double> seconds = {};
        std::vector<double> hz = {};
    };
    std::vector<PathRuns> runs;
    for (const ChunkPath path :
         {ChunkPath::Plain, ChunkPath::Sse2, ChunkPath::Avx2, ChunkPath::Avx512}) {
        if (ChunkPathAvailable(path)) {
            runs.push_back({path});
        }
    }
    constexpr double Bytes = 2.0 * sizeof(KernelWords);  // each direction once
    for (int round = 0; round < std::max(rounds, 5); ++round) {
        for (PathRuns& r : runs) {
            const double hzBefore = MeasureCoreHz();
            double best = 1e9;
            for (int sample = 0; sample < 4; ++sample) {
                const auto start = std::chrono::steady_clock::now();
                for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
                    XxteaTransformChunksOn(r.path, KernelWords, ChunkGroupSize, BenchKey, direction,
                                           KernelScratch);
                }
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                best = std::min(best, took.count());
            }
            r.hz.push_back((hzBefore + MeasureCoreHz()) / 2);
            r.seconds.push_back(best);
        }
    }
    std::printf("chunk paths on one core, 1 MiB     MB/s  vs copy 512 KiB    GHz  cycles/byte\n");
    for (const PathRuns& r : runs) {
        std::vector<double> cycles;
        for (size_t i = 0; i < r.seconds.size(); ++i) {
            cycles.push_back(r.seconds[i] * r.hz[i] / Bytes);
        }
        const double mbPerSecond = Bytes / Median(r.seconds) / 1e6;
        std::printf("%-32s %8.0f %16.2f %6.2f %12.3f%s\n", PathName(r.path), mbPerSecond,
                    mbPerSecond / copyMbPerSecond, Median(r.hz) / 1e9, Median(cycles),
                    r.path == BestChunkPath() ? "  (the job's)" : "");
    }
}

void PrintHeader(size_t sizeMib, int rounds, size_t repeats) {
    std::printf("\nfile %zu MiB in %s, %d rounds", sizeMib, FolderPath, rounds);
    if (repeats > 1) {
        std::printf(" of %zu jobs each", repeats);
    }
    std::printf(", nproc %u, usable cores %u, %d pipeline workers, load %s\n",
                std::thread::hardware_concurrency(), UsableCores(), PipelineWorkers(),
                LoadAverage().c_str());
}

void PrepareInput(size_t bytes) {
    MakeInput(FilePath("input"), bytes);
    CheckOutputs();  // also reads the input once more, so it is surely cached
    sync();          // the input's writeback must not fall into any variant's time
}

void RunSize(size_t sizeMib, int rounds) {
    const size_t bytes = sizeMib * Mib;
    const size_t repeats = std::max<size_t>(1, LeastBytesPerRun / bytes);
    PrintHeader(sizeMib, rounds, repeats);
    PrepareInput(bytes);

    std::vector<Variant> variants;
    variants.push_back({"job encrypt", "input.enc", [] { RunJob(DirectionEncrypt, {}); }});
    variants.push_back({"job decrypt", "input.dec", [] { RunJob(DirectionDecrypt, {}); }});
    variants.push_back({"job, ring", "input.enc", [] {
                            RunJob(DirectionEncrypt, {FileJobAutoWorkers, true, true, false});
                        }});
    variants.push_back({"job, ring, decrypt", "input.dec", [] {
                            RunJob(DirectionDecrypt, {FileJobAutoWorkers, true, true, false});
                        }});
    variants.push_back(
        {"job, 3 positional workers", "input.enc", [] { RunJob(DirectionEncrypt, {2}); }});
    variants.push_back({"job, sync, no write-back", "input.enc", [] {
                            RunJob(DirectionEncrypt, {FileJobAutoWorkers, true, false});
                        }});
    variants.push_back({"job, no sync", "input.enc", [] {
                            RunJob(DirectionEncrypt, {FileJobAutoWorkers, false});
                        }});
    variants.push_back(
        {"job, one thread", "input.enc", [] { RunJob(DirectionEncrypt, {FileJobOneThread}); }});
    const size_t jobs = variants.size();
    const std::string large = "copy " + std::to_string(LargeBuffer / 1024) + " KiB";
    variants.push_back({large, "copy", [] { Copy(LargeBuffer, false); }});
    variants.push_back({large + " + fsync", "copy", [] { Copy(LargeBuffer, true); }});
    variants.push_back({"copy 16 KiB", "copy", [] { Copy(SmallBuffer, false); }});
    variants.push_back({"kernel alone, in cache", "plain", [bytes] { KernelOnly(bytes); }});
    Measure(variants, rounds, repeats);
    PrintRuns(variants, bytes);

    const double copy = Median(variants[jobs].seconds);
    const double copyCpu = Median(variants[jobs].cpu);
    const double synced = Median(variants[jobs + 1].seconds);
    const double syncedCpu = Median(variants[jobs + 1].cpu);
    const double kernelCpu = Median(variants.back().cpu);
    PrintChunkPaths(static_cast<double>(bytes) / copy / 1e6, rounds);
    std::printf(
        "speed ratios of medians       vs %-15s vs %-15s CPU vs %-13s CPU vs that + "
        "fsync + kernel, median and most\n",
        large.c_str(), (large + " + fsync").c_str(), large.c_str());
    for (size_t i = 0; i < jobs; ++i) {
        const double seconds = Median(variants[i].seconds);
        const double cpu = Median(variants[i].cpu);
        const double most = *std::max_element(variants[i].cpu.begin(), variants[i].cpu.end());
        std::printf("%-28s %18.2f %18.2f %18.2f %18.2f %6.2f\n", variants[i].name.c_str(),
                    copy / seconds, synced / seconds, cpu / copyCpu, cpu / (syncedCpu + kernelCpu),
                    most / (syncedCpu + kernelCpu));
    }
    unlink(FilePath("input"));
}

// The job on one thread against the pipeline, with its sync and without.
void RunThresholdSize(size_t sizeMib, int rounds) {
    const size_t bytes = sizeMib * Mib;
    const size_t repeats = std::max<size_t>(1, LeastBytesPerRun / bytes);
    PrintHeader(sizeMib, rounds, repeats);
    PrepareInput(bytes);
    const int32_t workers = std::max(PipelineWorkers(), 1);
    const std::string pipeline = "pipeline, " + std::to_string(workers) + " worker";
    std::vector<Variant> variants;
    variants.push_back(
        {"one thread, sync", "input.enc", [] { RunJob(DirectionEncrypt, {FileJobOneThread}); }});
    variants.push_back(
        {pipeline + ", sync", "input.enc", [workers] { RunJob(DirectionEncrypt, {workers}); }});
    variants.push_back({"one thread, no sync", "input.enc", [] {
                            RunJob(DirectionEncrypt, {FileJobOneThread, false});
                        }});
    variants.push_back({pipeline + ", no sync", "input.enc", [workers] {
                            RunJob(DirectionEncrypt, {workers, false});
                        }});
    Measure(variants, rounds, repeats);
    PrintRuns(variants, bytes);
    std::printf("speed ratios of medians       pipeline against one thread   CPU against\n");
    for (size_t i = 0; i < variants.size(); i += 2) {
        std::printf("%-28s %18.2f %18.2f\n", variants[i + 1].name.c_str(),
                    Median(variants[i].seconds) / Median(variants[i + 1].seconds),
                    Median(variants[i + 1].cpu) / Median(variants[i].cpu));
    }
    unlink(FilePath("input"));
}

// --- Many small files in one batch ------------------------------------------------------

struct BatchOptions {
    size_t files = 1000;
    size_t sizeKib = 4;
    int rounds = 5;
    fs::path dir = fs::temp_directory_path();
};

BatchOptions ParseBatchOptions(int argc, char** argv) {
    BatchOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--batch") {
            options.files = std::stoul(value);
        } else if (arg == "--size-kib") {
            options.sizeKib = std::stoul(value);
        } else if (arg == "--rounds") {
            options.rounds = std::stoi(value);
        } else if (arg == "--dir") {
            options.dir = value;
        } else {
            throw std::invalid_argument("usage: " + std::string(argv[0]) +
                                        " --batch N --size-kib K [--rounds R] [--dir FOLDER]");
        }
    }
    if (options.files == 0 || options.rounds < 1) {
        throw std::invalid_argument("the files and the rounds must be at least 1");
    }
    return options;
}

void RunBatchJobs(const std::vector<std::string>& inputs, const FileBatchTuning& tuning,
                  bool sync) {
    FileBatch batch(tuning);
    FileJobOptions options;
    options.Sync = sync;
    bool failed = false;
    for (const std::string& input : inputs) {
        batch.Add({input}, BenchKey, DirectionEncrypt, {}, options,
                  [&failed](const FileJobReport& report) { failed |= report.Result != FileDone; });
    }
    batch.Finish();
    if (failed) {
        throw std::runtime_error("a job of the batch failed");
    }
}

void CopyEach(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        Files files(input.c_str(), (input + ".copy").c_str());
        for (size_t got = ReadFull(files.In(), CopyBuffer, LargeBuffer); got != 0;
             got = ReadFull(files.In(), CopyBuffer, LargeBuffer)) {
            WriteFull(files.Out(), CopyBuffer, got);
        }
    }
}

void SyncFileSystem() {
    const int folder = open(FolderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || syncfs(folder) != 0) {
        throw std::runtime_error(std::string("syncfs: ") + std::strerror(errno));
    }
    close(folder);
}

// The files stay in the folder of the benchmark; a signal leaves them (and the folder) behind.
int RunBatch(const BatchOptions& options) {
    TempFolder folder(options.dir);
    std::vector<std::string> inputs;
    std::vector<unsigned char> bytes(options.sizeKib * 1024);
    std::mt19937 random(30);
    for (size_t i = 0; i < options.files; ++i) {
        inputs.push_back(std::string(FolderPath) + "/f" + std::to_string(i));
        std::generate(bytes.begin(), bytes.end(), [&random] { return random() & 0xFF; });
        std::ofstream(inputs.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    SyncFileSystem();
    const auto tuned = [](FileBatchSync way, int32_t group = FileBatchMaxOpen) {
        FileBatchTuning tuning;
        tuning.Sync = way;
        tuning.MaxOpen = group;
        return tuning;
    };
    std::vector<Variant> variants;
    variants.push_back({"batch, fdatasync threads", ".enc",
                        [&] { RunBatchJobs(inputs, tuned(FileBatchSync::Threads), true); }});
    variants.push_back({"batch, syncfs", ".enc",
                        [&] { RunBatchJobs(inputs, tuned(FileBatchSync::FileSystem), true); }});
    variants.push_back({"batch, fdatasync in turn", ".enc",
                        [&] { RunBatchJobs(inputs, tuned(FileBatchSync::InTurn), true); }});
    variants.push_back({"each job synced alone", ".enc",
                        [&] { RunBatchJobs(inputs, tuned(FileBatchSync::InTurn, 1), true); }});
    variants.push_back({"no sync, then one syncfs", ".enc", [&] {
                            RunBatchJobs(inputs, {}, false);
                            SyncFileSystem();
                        }});
    variants.push_back({"copy each (cp)", ".copy", [&] { CopyEach(inputs); }});
    variants.push_back({"copy each, then one syncfs", ".copy", [&] {
                            CopyEach(inputs);
                            SyncFileSystem();
                        }});
    std::printf("batch of %zu files of %zu KiB in %s, %d rounds, nproc %u, load %s\n",
                options.files, options.sizeKib, FolderPath, options.rounds,
                std::thread::hardware_concurrency(), LoadAverage().c_str());
    std::mt19937 shuffle(20);
    std::vector<size_t> order(variants.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (int round = 0; round < options.rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const size_t k : order) {
            Variant& v = variants[k];
            const double cpuBefore = CpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            v.run();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            v.seconds.push_back(took.count());
            v.cpu.push_back(CpuSeconds() - cpuBefore);
            // The outputs go, and their removal reaches the disk, before the next variant.
            for (const std::string& input : inputs) {
                unlink((input + v.output).c_str());
            }
            SyncFileSystem();
        }
    }
    PrintRuns(variants, options.files * options.sizeKib * 1024);
    const double reference = Median(variants[4].seconds);
    const double copy = Median(variants[5].seconds);
    std::printf("ratios of medians             vs no sync + syncfs  vs copy each\n");
    for (const Variant& v : variants) {
        const double median = Median(v.seconds);
        std::printf("%-28s %18.2f %13.2f\n", v.name.c_str(), median / reference, median / copy);
    }
    for (const std::string& input : inputs) {
        unlink(input.c_str());
    }
    std::printf("load at the end %s\n", LoadAverage().c_str());
    return 0;
}

int Run(const Options& options) {
    TempFolder folder(options.dir);
    for (const size_t sizeMib : options.sizesMib) {
        if (options.threshold) {
            RunThresholdSize(sizeMib, options.rounds);
        } else {
            RunSize(sizeMib, options.rounds);
        }
    }
    std::printf("\nload at the end %s\n", LoadAverage().c_str());
    return 0;
}

// One job on a file the caller made, alone in the process, for its peak memory.
int RunOneJob(const char* file, int32_t direction) {
    FileJobReport report;
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = XxteaFileJob(file, BenchKey, direction, {}, report);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double cpu = CpuSeconds() - cpuBefore;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "result %d, %llu bytes in, %llu out, %d workers, %.3f s, %.3f CPU s, peak resident "
        "%ld KiB, %ld voluntary context switches\n",
        result, static_cast<unsigned long long>(report.InputBytes),
        static_cast<unsigned long long>(report.OutputBytes), FileJobWorkers(report.InputBytes),
        took.count(), cpu, usage.ru_maxrss, usage.ru_nvcsw);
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
        if (mode == "--batch") {
            return RunBatch(ParseBatchOptions(argc, argv));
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
