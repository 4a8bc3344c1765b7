#pragma once
// A named output for a stream (standard input encrypted into -o FILE): written unnamed in the
// output's folder and given its name only once the whole stream went through, so that a failed
// or cancelled job leaves the folder as it was, and an existing file is kept unless it may be
// replaced. Where the file system has no unnamed files, a hidden temporary name stands in.

#include <string>

class StreamOutputFile {
  public:
    StreamOutputFile() = default;
    ~StreamOutputFile();  // an output that was not finished goes
    StreamOutputFile(const StreamOutputFile&) = delete;
    StreamOutputFile& operator=(const StreamOutputFile&) = delete;

    enum Outcome { Done, Exists, Failed };

    // Exists when `path` is taken and may not be replaced; Failed with `error` set when the
    // file cannot be made.
    Outcome Create(const std::string& path, bool replace, int& error);
    int Descriptor() const { return fd_; }

    // Syncs the bytes (unless `sync` is false), names the file, then syncs its folder. Exists
    // when a file took the name meanwhile and `replace` is false.
    Outcome Finish(bool sync, int& error);

  private:
    std::string path_;
    std::string folder_;
    std::string temporary_;  // the hidden name, when the file system had no unnamed files
    bool replace_ = false;
    int fd_ = -1;
};
