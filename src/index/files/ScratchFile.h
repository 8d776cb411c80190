// Scratch files: room on disk for data that must be read more than once (standard input, a compiled
// file's index, a value too long to hold), so that it costs disk rather than memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

// An unnamed read-write file in $TMPDIR (or /tmp); it disappears when the descriptor is closed. Throws
// OutputFileError naming the folder.
int OpenScratchFile();

// Bytes put aside in a scratch file, opened when first needed, and read back by where they start.
// Throws OutputFileError when the file cannot be made, written or read.
class ScratchSpace {
public:
    ScratchSpace() = default;
    ~ScratchSpace();
    ScratchSpace(const ScratchSpace &) = delete;
    ScratchSpace &operator=(const ScratchSpace &) = delete;

    // Adds bytes at the end; returns where they start.
    std::uint64_t Append(std::string_view bytes);
    // Copies size bytes from offset on into to.
    void ReadAt(std::uint64_t offset, char *to, std::size_t size) const;
    std::uint64_t Size() const { return size_; }
    // Forgets what was put aside; the file is written over from its start.
    void Clear() { size_ = 0; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace quorvel
