/*
 * Reads whole files into a string through POSIX calls. Each file is opened without blocking and
 * checked with fstat on that same descriptor, so the type and size that were checked belong to the
 * file actually read. ReadFileBytes turns each failure into a FileBytesStatus, and IsReadableFile
 * does the same open and check without reading.
 */
#include "base/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvan {

namespace {

// Reads up to bytes.size() bytes; a file that shrank meanwhile gives fewer.
bool ReadUpTo(int fd, std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A read interrupted by a signal is retried instead of being reported as unreadable.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Trims the string to what arrived; a file that grew after fstat is read only up to its
    // earlier size.
    bytes.resize(done);
    return true;
}

// Without O_NONBLOCK, opening a pipe would wait for a writer.
int OpenWithoutWaiting(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool IsReadableFile(const std::string& path) {
    const int fd = OpenWithoutWaiting(path);
    if (fd < 0) return false;
    const bool regular = IsRegularFile(fd);
    ::close(fd);
    return regular;
}

FileBytesStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    const int fd = OpenWithoutWaiting(path);
    // errno is read right after the failed open, before anything else can change it; ENOENT, or
    // ENOTDIR for a path such as "scene.txt/x", gives kMissing.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileBytesStatus::kMissing : FileBytesStatus::kUnreadable;
    struct stat st {};
    FileBytesStatus status = FileBytesStatus::kRead;
    if (::fstat(fd, &st) != 0) {
        status = FileBytesStatus::kUnreadable;
    } else if (!S_ISREG(st.st_mode)) {
        status = FileBytesStatus::kNotAFile;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        status = FileBytesStatus::kTooLarge;
    } else {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        if (!ReadUpTo(fd, bytes)) status = FileBytesStatus::kUnreadable, bytes.clear();
    }
    ::close(fd);
    return status;
}

}  // namespace korvan
