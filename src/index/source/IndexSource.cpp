/*
 * Turns a regular file, an open stream or a pipe into chunks handed to a callback, which can stop
 * the reading by returning false. Files and scratch copies share one positional read loop, so a
 * replay starts at offset 0. A stream can't be rewound, so a keeping read copies each new piece to
 * scratch, and the next read replays that copy before going on with the stream. Failed system
 * calls surface as IndexReadError.
 */
#include "index/source/IndexSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <memory>
#include <stdexcept>

#include "index/files/ByteSink.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"

namespace quorvel {

namespace {

constexpr std::size_t kChunkSize = kBlockSize;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

}  // namespace

IndexReadError::IndexReadError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

void ReadDescriptorChunks(int fd, const std::string &name, const ChunkConsumer &consume) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    // pread, so that reading again needs no seek and no second descriptor.
    for (off_t offset = 0;;) {
        const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, buffer.get(), kChunkSize, offset); });
        if (got == 0) return;
        if (got < 0) throw IndexReadError(name, ErrnoText(errno));
        offset += got;
        // The view points into the buffer that the next pread overwrites, so a consumer must copy
        // whatever it needs later.
        if (!consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) return;
    }
}

FileSource::FileSource(std::string path) : path_(std::move(path)) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO with no writer; it is cleared again once
    // we know the file is regular.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw IndexReadError(path_, ErrnoText(errno));
    struct stat info {};
    const int error = ::fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    // The destructor does not run when a constructor throws, so the descriptor is closed here;
    // error was saved first because close may change errno.
    if (error != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw IndexReadError(path_, error != 0 ? ErrnoText(error) : "Not a regular file");
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileSource::~FileSource() {
    ::close(fd_);
}

void FileSource::Read(const ChunkConsumer &consume) const {
    ReadDescriptorChunks(fd_, path_, consume);
}

StreamSource::StreamSource(std::istream &in, std::string name) : in_(&in), name_(std::move(name)) {}

StreamSource::StreamSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

StreamSource::~StreamSource() {
    if (scratch_ >= 0) ::close(scratch_);
    if (fd_ >= 0) ::close(fd_);
}

std::size_t StreamSource::ReadMore(char *buffer, std::size_t size) const {
    if (ended_) return 0;
    std::size_t got = 0;
    if (in_ != nullptr) {
        in_->read(buffer, static_cast<std::streamsize>(size));
        got = static_cast<std::size_t>(in_->gcount());
        // A short last read sets failbit and eofbit too, so just badbit counts as an error. With
        // 10 bytes left, gcount gives 10, and the next call gives 0.
        if (in_->bad()) throw IndexReadError(name_, "read error");
    } else {
        const ssize_t done = RetryOnInterrupt([&] { return ::read(fd_, buffer, size); });
        if (done < 0) throw IndexReadError(name_, ErrnoText(errno));
        got = static_cast<std::size_t>(done);
    }
    // A pipe may return fewer bytes than asked for at any time; zero alone means the end.
    ended_ = got == 0;
    return got;
}

void StreamSource::ReadKeeping(const ChunkConsumer &consume, bool keep) const {
    if (readFinal_) throw std::logic_error(name_ + ": read again after its final read");
    // What was read before comes from the scratch file; the rest, if any, from the stream.
    bool more = true;
    // If the consumer stops during the replay, more turns false and the stream is left untouched.
    if (scratch_ >= 0)
        ReadDescriptorChunks(scratch_, name_, [&](std::string_view chunk) { return more = consume(chunk); });
    readFinal_ = !keep;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    while (more) {
        const std::size_t got = ReadMore(buffer.get(), kChunkSize);
        if (got == 0) break;
        const std::string_view chunk(buffer.get(), got);
        // Kept before consume runs, since the stream won't give the piece again. If a reader stops
        // after a first piece of 3 bytes, the next read replays those 3, then stores the following
        // piece at offset 3.
        if (keep) Keep(chunk);
        more = consume(chunk);
    }
}

void StreamSource::Keep(std::string_view chunk) const {
    if (scratch_ < 0) scratch_ = OpenScratchFile();
    if (const int error = WriteAllAt(scratch_, chunk, static_cast<off_t>(kept_)))
        throw IndexReadError(name_, ErrnoText(error));
    kept_ += chunk.size();
}

int OpenInheritedPipe(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;  // FileSource says why
    struct stat info {};
    std::array<char, 16> link{};
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // On Linux an anonymous pipe's link reads like "pipe:[123]", while a named FIFO's is its
    // absolute path. readlink cuts off what exceeds the 16 bytes, which still leaves the prefix
    // intact.
    const bool anonymous = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) &&
                           ::readlink(self.c_str(), link.data(), link.size()) > 0 &&
                           std::string_view(link.data(), link.size()).starts_with("pipe:");
    if (!anonymous) {
        ::close(fd);
        return -1;
    }
    // Left non-blocking, a read from a pipe that is still empty would fail with EAGAIN, and
    // ReadMore would throw.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::string ReadIndexFile(const std::string &path) {
    std::string bytes;
    FileSource(path).Read([&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

}  // namespace quorvel
