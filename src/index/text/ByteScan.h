// Finding the first of a few bytes many bytes at a time: the core's hot loops look for line ends,
// markup and bytes to escape, and each byte of a value should be looked at once, by a vector compare.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace byte_scan {
// Set by UseScalarByteScan: every search then goes one byte at a time.
inline std::atomic<bool> oneByteAtATime{false};

// The first of the eight bytes from p that is in set, or nullptr: the bytes as one integer, where a
// byte equal to one of the set's becomes 0 after an exclusive or. The borrow trick marks every 0
// byte and may mark bytes above one, never below, so the lowest mark is exact.
inline const char *FindInWord(const char *p, const ByteSet &set) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::uint64_t hits = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::uint64_t equal = word ^ (kOnes * static_cast<unsigned char>(set[i]));
        hits |= (equal - kOnes) & ~equal & kHighs;
    }
    return hits == 0 ? nullptr : p + std::countr_zero(hits) / 8;
}
}  // namespace byte_scan

// The first byte in [p, end) that is in set, or end. Vector instructions chosen at run time; fewer
// bytes than the narrowest vector are looked at here, with no call, as most values are short: eight
// at a time as integers, or one at a time below eight.
inline const char *FindFirstOf(const char *p, const char *end, const ByteSet &set) {
    if (end - p >= 16) return FindFirstOfInLong(p, end, set);
    if (std::endian::native == std::endian::little && end - p >= 8 &&
        !byte_scan::oneByteAtATime.load(std::memory_order_relaxed)) {
        if (const char *found = byte_scan::FindInWord(p, set)) return found;
        // The last eight, overlapping bytes known to miss.
        const char *found = byte_scan::FindInWord(end - 8, set);
        return found ? found : end;
    }
    return FindFirstOfScalar(p, end, set);
}

// The same, for a byte that is most often among the next eight (a quote after a short name, the '<'
// of the next line): those are looked at first, as one integer, with no call.
inline const char *FindFirstOfNear(const char *p, const char *end, const ByteSet &set) {
    if (std::endian::native == std::endian::little && end - p >= 8 &&
        !byte_scan::oneByteAtATime.load(std::memory_order_relaxed)) {
        if (const char *found = byte_scan::FindInWord(p, set)) return found;
        p += 8;
    }
    return FindFirstOf(p, end, set);
}

// Tests and fuzzers: make FindFirstOf use the one-byte path (true) or the vector path (false). The
// vector path is chosen again, for the instruction sets Highway then reports.
void UseScalarByteScan(bool scalar);

}  // namespace quorvel
