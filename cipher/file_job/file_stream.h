#pragma once
// Inside a file job: moving the input's bytes through the transform into the output. The job
// (cipher/xxtea_file.cpp) opens both files and commits the output; a stream only reads,
// transforms and writes, on one thread or as a pipeline of threads, with the same bytes out.
// Not part of the engine's menu: tests and benchmarks include it to choose a way.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/xxtea.h"
#include "cipher/xxtea_chunks.h"

// How many worker threads a job's pipeline uses.
inline constexpr int32_t FileJobAutoWorkers = -1;  // by need and the cores; small inputs: none
inline constexpr int32_t FileJobOneThread = 0;     // read, transform, write in turn

struct FileJobTuning {
    int32_t Workers = FileJobAutoWorkers;  // a positive count forces the pipeline at any size
    bool WriteBack = true;  // false: a job that syncs leaves all the write-back to its sync
};

// The pipeline's ring: slots of whole groups of chunks, so every SIMD lane has a chunk.
inline constexpr size_t PipelineSlotBytes = size_t{2} * ChunkGroupSize * FileChunkSize;
inline constexpr size_t PipelineRingSlots = 8;

// XxteaFileJob run the given way. The output and the report are the same for every way.
int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, FileJobReport& report,
                          const FileJobTuning& tuning, const FileJobOptions& options = {});

// Inputs from this size on get the pipeline; smaller ones run on one thread. The smallest of
// 1, 4, 16, 64 and 256 MiB where a synced job gained by it, here and on 2 cores.
inline constexpr uint64_t PipelineMinBytes = uint64_t{64} << 20;

// The workers XxteaFileJob gives an input of `bytes`: by need, on the cores this process may
// run on; 0: the one-thread way.
int32_t FileJobWorkers(uint64_t bytes);

// The rule behind it: the workers that keep up with the copy on the given chunk path, on at
// most `cores` cores (0: not known), for an input of `bytes`.
int32_t FileJobWorkersFor(ChunkPath path, unsigned cores, uint64_t bytes);

// --- What both ways share ------------------------------------------------------------------

struct FileStream {
    int Input;   // read from its start
    int Output;  // written from its start, in order
    const XxteaKey& Key;
    int32_t Direction;
    const FileProgress& Progress;  // may be empty; called on the thread that runs the stream
    uint64_t Total;                // the input's size, for the observer
    const std::atomic<bool>* Cancel = nullptr;  // when set: interrupted calls are not retried
    // The output is synced once written: start its write-back as it goes, a few MiB at a
    // time, so the sync finds little left. Needs an output written from offset 0.
    bool WriteBack = false;
};

struct StreamOutcome {
    FileStep Step = FileStep::None;  // None, Read, Write or Cancelled
    int Error = 0;
    uint64_t BytesRead = 0;
    uint64_t BytesWritten = 0;
};

// Reads until `size` bytes arrived or the file ended (short reads retried, and EINTR unless
// `cancel` is set); `failed` with errno set when a read failed, `bytes` then still counts what
// arrived.
struct ReadOutcome {
    size_t bytes;
    bool failed;
};
ReadOutcome ReadFull(int fd, void* buffer, size_t size, const std::atomic<bool>* cancel = nullptr);

// Writes all `size` bytes, at most 256 KiB per call (short writes retried, and EINTR unless
// `cancel` is set); false with errno set otherwise.
bool WriteFull(int fd, const void* buffer, size_t size, const std::atomic<bool>* cancel = nullptr);

// Starts the write-back of a stream's output as it is written, when the stream asks for it:
// every OutputWriteBackBytes written, the range since the last start. It only starts it (the
// call may wait for room in the device's queue, never for the data to land): the sync at the
// end waits for what is still on its way. 2, 8 and 32 MiB were measured alike.
inline constexpr uint64_t OutputWriteBackBytes = uint64_t{8} << 20;
class OutputWriteBack {
  public:
    explicit OutputWriteBack(const FileStream& stream)
        : output_(stream.WriteBack ? stream.Output : -1) {}
    // The output's first `written` bytes are written.
    void Reached(uint64_t written);

  private:
    int output_;            // -1: nothing to start
    uint64_t started_ = 0;  // the bytes from the start whose write-back was started
};

// Transforms `bytes` bytes of whole 16 KiB chunks and at most one short last chunk in place,
// that chunk first completed with zero bytes to whole words; returns the bytes to write.
// `words` must hold the rounded-up size; `scratch` ChunkScratchWords words.
size_t TransformPiece(uint32_t* words, size_t bytes, const XxteaKey& key, int32_t direction,
                      uint32_t* scratch);

// The one-thread way, in a module-level buffer: jobs at once take turns for it.
StreamOutcome StreamOneThread(const FileStream& stream);

// A reader (the calling thread, which also calls the observer), `workers` threads that
// transform whole slots (for one worker, the reader itself) and a writer thread, over a
// bounded ring of slots. The writer starts the output's write-back as the stream asks. False
// when its buffers or threads cannot be had: nothing was read or written then.
bool StreamPipeline(const FileStream& stream, int32_t workers, StreamOutcome& outcome);
