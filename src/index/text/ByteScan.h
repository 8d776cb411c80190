// Finding the first of a few bytes many bytes at a time: the core's hot loops look for line ends,
// markup and bytes to escape, and each byte of a value should be looked at once, by a vector compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace quorvel {

// One to eight distinct bytes to look for. The bytes are kept for the vector compares and as a
// 256-bit table for the one-byte path.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes) {
        for (const char c : bytes) {
            if (Contains(c)) continue;
            if (count_ == bytes_.size()) throw std::invalid_argument("a ByteSet holds at most eight bytes");
            bytes_[count_++] = c;
            const auto u = static_cast<unsigned char>(c);
            bits_[u >> 6] |= std::uint64_t{1} << (u & 63);
        }
        if (count_ == 0) throw std::invalid_argument("a ByteSet holds at least one byte");
    }

    constexpr bool Contains(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return (bits_[u >> 6] >> (u & 63)) & 1;
    }
    // The distinct bytes, in the order first given.
    constexpr std::size_t size() const { return count_; }
    constexpr char operator[](std::size_t i) const { return bytes_[i]; }

private:
    std::array<char, 8> bytes_{};
    std::array<std::uint64_t, 4> bits_{};
    std::size_t count_ = 0;
};

// The same as FindFirstOf, one byte at a time: the reference the fuzzers and tests compare against.
inline const char *FindFirstOfScalar(const char *p, const char *end, const ByteSet &set) {
    while (p < end && !set.Contains(*p)) ++p;
    return p;
}

// FindFirstOf for 16 bytes and more.
const char *FindFirstOfInLong(const char *p, const char *end, const ByteSet &set);

// The first byte in [p, end) that is in set, or end. Vector instructions chosen at run time; fewer
// bytes than the narrowest vector are looked at here, with no call, as most values are short.
inline const char *FindFirstOf(const char *p, const char *end, const ByteSet &set) {
    return end - p < 16 ? FindFirstOfScalar(p, end, set) : FindFirstOfInLong(p, end, set);
}

// Tests and fuzzers: make FindFirstOf use the one-byte path (true) or the vector path (false). The
// vector path is chosen again, for the instruction sets Highway then reports.
void UseScalarByteScan(bool scalar);

}  // namespace quorvel
