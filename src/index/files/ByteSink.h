// Where page bytes go: a file, standard output, or a string held in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The size of the pieces files are written and read in: big enough to keep system calls rare, small
// enough to stay in cache.
inline constexpr std::size_t kBlockSize = 256 * 1024;

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace quorvel
