/*
 * Keeps temporary bytes in a file with no name, opened by the first Append, whose returned offset
 * is what ReadAt takes to find them again.
 */
#include "index/files/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "index/files/OutputFile.h"
#include "index/files/SignalsHeld.h"
#include "index/files/WriteAll.h"

namespace quorvel {

namespace {

constexpr const char *kScratchName = "scratch file";

}  // namespace

int OpenScratchFile() {
    const char *tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    // Any failure here, such as a file system without unnamed files, leads to the named way below.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;

    std::string pattern = folder + "/.quorvel-XXXXXX";
    {
        SignalsHeld held;  // named only for the moment between these two calls
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) throw OutputFileError(folder, std::strerror(errno));
    return fd;
}

ScratchSpace::~ScratchSpace() {
    // With no name left, closing the last descriptor frees the file's space.
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t ScratchSpace::Append(std::string_view bytes) {
    if (fd_ < 0) fd_ = OpenScratchFile();
    const std::uint64_t at = size_;
    if (const int error = WriteAllAt(fd_, bytes, static_cast<off_t>(at)))
        throw OutputFileError(kScratchName, std::strerror(error));
    // Moves on only after a full write, so the next Append overwrites a failed piece. Appending 10
    // bytes, then 5, returns 0, then 10.
    size_ += bytes.size();
    return at;
}

void ScratchSpace::ReadAt(std::uint64_t offset, char *to, std::size_t size) const {
    // pread may give less than asked: if 60 of 100 bytes come, the next round reads 40 from offset
    // + 60.
    while (size > 0) {
        const ssize_t got =
            RetryOnInterrupt([&] { return ::pread(fd_, to, size, static_cast<off_t>(offset)); });
        if (got <= 0) throw OutputFileError(kScratchName, got < 0 ? std::strerror(errno) : "ended early");
        to += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace quorvel
