// Many small writes gathered into blocks of kBlockSize, so that the sink (a file, a pipe) sees few large
// writes and writing costs about as much as copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "index/files/ByteSink.h"

namespace quorvel {

// Copies size bytes from from to at and returns the end of the copy. Most pieces of a page are a few
// bytes long: those take two overlapping loads and stores each, with no call.
inline char *CopyBytes(const char *from, std::size_t size, char *at) {
    const auto pair = [from, size, at](auto word) {
        std::memcpy(&word, from, sizeof word);
        decltype(word) last;
        std::memcpy(&last, from + size - sizeof word, sizeof word);
        std::memcpy(at, &word, sizeof word);
        std::memcpy(at + size - sizeof word, &last, sizeof word);
    };
    if (size >= 16) {
        std::memcpy(at, from, size);
    } else if (size >= 8) {
        pair(std::uint64_t{});
    } else if (size >= 4) {
        pair(std::uint32_t{});
    } else if (size > 0) {
        at[0] = from[0];
        at[size / 2] = from[size / 2];
        at[size - 1] = from[size - 1];
    }
    return at + size;
}

class BlockWriter {
public:
    explicit BlockWriter(ByteSink &out);

    // Room for size bytes (at most kBlockSize) at the end of the block, passing the block on first
    // when they would not fit; Commit then takes the bytes up to end.
    char *Room(std::size_t size) {
        if (used_ + size > kBlockSize) Flush();
        return block_.get() + used_;
    }
    void Commit(const char *end) { used_ = static_cast<std::size_t>(end - block_.get()); }

    // Bytes of any size: copied into the block, or passed on whole when larger than it.
    void Write(std::string_view bytes);

    // Passes on what the block holds.
    void Flush();

private:
    ByteSink &out_;
    // A fixed block, reused: bytes are copied in with no size checks beyond one per Room.
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};

}  // namespace quorvel
