#include "app/stream_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>

#include "text/message_parts.h"

namespace {

// A hidden name beside `path` that nothing has yet: ".NAME.<random>.tmp". The name need not
// be unpredictable, only new: the file is created exclusively and another name tried on a
// clash, so the clock stands in where the kernel gives no random bytes.
std::string HiddenNameBeside(const std::string& path) {
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random) {
        random = static_cast<uint64_t>(getpid()) << 32 ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, random, 16);
    const size_t width = static_cast<size_t>(end.ptr - digits);
    return folder + "/." + base + "." + std::string(sizeof digits - width, '0') +
           std::string(digits, width) + ".tmp";
}

bool Taken(const std::string& path) {
    struct stat entry;
    return lstat(path.c_str(), &entry) == 0;
}

}  // namespace

StreamOutputFile::~StreamOutputFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

StreamOutputFile::Outcome StreamOutputFile::Create(const std::string& path, bool replace,
                                                   int& error) {
    path_ = path;
    folder_ = FolderOf(path);
    replace_ = replace;
    if (!replace && Taken(path)) {
        error = EEXIST;
        return Exists;
    }
    // The mode a shell's redirection gives a new file: 0666 less the umask.
    fd_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            temporary_ = HiddenNameBeside(path);
            fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666);
            if (fd_ < 0) {
                const bool again = errno == EEXIST;
                temporary_.clear();
                if (!again) {
                    break;
                }
            }
        }
    }
    if (fd_ < 0) {
        error = errno;
        return Failed;
    }
    return Done;
}

StreamOutputFile::Outcome StreamOutputFile::Finish(bool sync, int& error) {
    const auto failed = [&error](int reason) {
        error = reason;
        return Failed;
    };
    // The bytes reach the disk before the name does.
    if (sync && fdatasync(fd_) != 0 && errno != EINVAL) {
        return failed(errno);
    }
    if (temporary_.empty()) {
        // An unnamed file gets a name by a link through its descriptor; a link fails where
        // the name is taken, so replacing goes through a hidden name and a rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        std::string target = replace_ ? HiddenNameBeside(path_) : path_;
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST && !replace_) {
                error = EEXIST;
                return Exists;
            }
            return failed(errno);
        }
        if (replace_) {
            temporary_ = target;
        }
    }
    if (!temporary_.empty()) {
        const int named = replace_ ? rename(temporary_.c_str(), path_.c_str())
                                   : link(temporary_.c_str(), path_.c_str());
        if (named != 0) {
            if (errno == EEXIST && !replace_) {
                error = EEXIST;
                return Exists;
            }
            return failed(errno);
        }
        if (!replace_) {
            unlink(temporary_.c_str());
        }
        temporary_.clear();
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        return failed(errno);
    }
    if (sync) {
        const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            const bool synced = fsync(folder) == 0 || errno == EINVAL;
            const int reason = errno;
            close(folder);
            if (!synced) {
                return failed(reason);
            }
        }
    }
    return Done;
}
