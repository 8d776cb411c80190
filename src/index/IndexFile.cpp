#include "IndexFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

// Big enough to keep system calls rare, small enough to stay in cache and be reused, so that no
// fresh memory is touched per megabyte of input.
constexpr std::size_t kChunkSize = 256 * 1024;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

IndexReadError::IndexReadError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

void ReadDescriptorChunks(int fd, const std::string &name, const ChunkConsumer &consume) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), kChunkSize);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IndexReadError(name, ErrnoText(errno));
        }
        if (!consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) return;
    }
}

void ReadIndexFileChunks(const std::string &path, const ChunkConsumer &consume) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO with no writer; it is cleared again once
    // we know the file is regular.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) throw IndexReadError(path, ErrnoText(errno));

    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw IndexReadError(path, ErrnoText(errno));
    if (S_ISDIR(info.st_mode)) throw IndexReadError(path, ErrnoText(EISDIR));
    if (!S_ISREG(info.st_mode)) throw IndexReadError(path, "Not a regular file");

    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    ReadDescriptorChunks(file.get(), path, consume);
}

std::string ReadIndexFile(const std::string &path) {
    std::string bytes;
    ReadIndexFileChunks(path, [&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

}  // namespace quorvel
