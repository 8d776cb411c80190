#include "index/source/IndexSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <memory>

#include "index/page/OutputFile.h"
#include "index/page/PageWriter.h"

namespace quorvel {

namespace {

// Pieces as large as the page writer's blocks: system calls stay rare and the buffer stays in cache.
constexpr std::size_t kChunkSize = PageWriter::kBlock;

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
        const ssize_t got = ::pread(fd, buffer.get(), kChunkSize, offset);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IndexReadError(name, ErrnoText(errno));
        }
        offset += got;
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

StreamSource::StreamSource(std::istream &in, std::string name)
    : in_(in), name_(std::move(name)), scratch_(OpenScratchFile()) {}

StreamSource::~StreamSource() {
    ::close(scratch_);
}

void StreamSource::Read(const ChunkConsumer &consume) const {
    // What was read before comes from the scratch file; the rest, if any, from the stream.
    bool more = true;
    ReadDescriptorChunks(scratch_, name_, [&](std::string_view chunk) { return more = consume(chunk); });
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    while (more && in_) {
        in_.read(buffer.get(), static_cast<std::streamsize>(kChunkSize));
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (got == 0) break;
        const std::string_view chunk(buffer.get(), got);
        Keep(chunk);
        more = consume(chunk);
    }
    if (in_.bad()) throw IndexReadError(name_, "read error");
}

void StreamSource::Keep(std::string_view chunk) const {
    while (!chunk.empty()) {
        const ssize_t done = ::pwrite(scratch_, chunk.data(), chunk.size(), static_cast<off_t>(kept_));
        if (done < 0) {
            if (errno == EINTR) continue;
            throw IndexReadError(name_, ErrnoText(errno));
        }
        kept_ += static_cast<std::uint64_t>(done);
        chunk.remove_prefix(static_cast<std::size_t>(done));
    }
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
