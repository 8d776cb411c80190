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
    // Starts writing bytes, which stay as they are until the next call to WriteLater, Write or Finish
    // returns, so that the caller can go on making more while they go out. A sink that cannot write
    // in the background writes them at once.
    virtual void WriteLater(std::string_view bytes) { Write(bytes); }
    // Returns once everything given to WriteLater is written; throws what writing it threw.
    virtual void Finish() {}
};

class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace quorvel
