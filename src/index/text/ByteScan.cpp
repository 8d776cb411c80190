// The vector path of FindFirstOf, compiled once per instruction set by Highway and chosen at run
// time, so one package runs at its best on any x86-64 (or other) machine.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "index/text/ByteScan.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
//
#include <hwy/highway.h>

#include <atomic>
#include <utility>

#include "index/text/ByteScan.h"

HWY_BEFORE_NAMESPACE();
namespace quorvel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class M>
HWY_INLINE M AnyOf(M m) {
    return m;
}
template <class M, class... Ms>
HWY_INLINE M AnyOf(M m, Ms... rest) {
    return hn::Or(m, AnyOf(rest...));
}

// Lanes of v equal to one of the K bytes.
template <class D, class V, std::size_t... I>
HWY_INLINE auto Hits(D d, V v, const std::uint8_t *bytes, std::index_sequence<I...>) {
    return AnyOf(hn::Eq(v, hn::Set(d, bytes[I]))...);
}

// Vectors of width d from p while a whole one fits; the last part is one more vector ending at end
// (overlapping bytes already known to miss), so no load ever reads past end.
template <std::size_t K, class D>
HWY_INLINE const std::uint8_t *FindIn(D d, const std::uint8_t *p, const std::uint8_t *end,
                                      const std::uint8_t *bytes) {
    constexpr auto kIndexes = std::make_index_sequence<K>();
    const std::size_t n = hn::Lanes(d);
    // The byte is often near (the end of a line searched for up to the end of the buffer): one vector
    // first. Long runs (a long line, a long value) then test four vectors for each branch.
    if (static_cast<std::size_t>(end - p) >= n) {
        const auto m = Hits(d, hn::LoadU(d, p), bytes, kIndexes);
        if (!hn::AllFalse(d, m)) return p + hn::FindKnownFirstTrue(d, m);
        p += n;
    }
    while (static_cast<std::size_t>(end - p) >= 4 * n) {
        const auto m0 = Hits(d, hn::LoadU(d, p), bytes, kIndexes);
        const auto m1 = Hits(d, hn::LoadU(d, p + n), bytes, kIndexes);
        const auto m2 = Hits(d, hn::LoadU(d, p + 2 * n), bytes, kIndexes);
        const auto m3 = Hits(d, hn::LoadU(d, p + 3 * n), bytes, kIndexes);
        if (!hn::AllFalse(d, hn::Or(hn::Or(m0, m1), hn::Or(m2, m3)))) {
            if (!hn::AllFalse(d, m0)) return p + hn::FindKnownFirstTrue(d, m0);
            if (!hn::AllFalse(d, m1)) return p + n + hn::FindKnownFirstTrue(d, m1);
            if (!hn::AllFalse(d, m2)) return p + 2 * n + hn::FindKnownFirstTrue(d, m2);
            return p + 3 * n + hn::FindKnownFirstTrue(d, m3);
        }
        p += 4 * n;
    }
    while (static_cast<std::size_t>(end - p) >= n) {
        const auto m = Hits(d, hn::LoadU(d, p), bytes, kIndexes);
        if (!hn::AllFalse(d, m)) return p + hn::FindKnownFirstTrue(d, m);
        p += n;
    }
    if (p == end) return end;
    const std::uint8_t *last = end - n;
    const auto m = Hits(d, hn::LoadU(d, last), bytes, kIndexes);
    return hn::AllFalse(d, m) ? end : last + hn::FindKnownFirstTrue(d, m);
}

template <std::size_t K>
HWY_INLINE const char *FindK(const char *p, const char *end, const ByteSet &set) {
    std::uint8_t bytes[K];
    for (std::size_t i = 0; i < K; ++i) bytes[i] = static_cast<std::uint8_t>(set[i]);
    const auto *from = reinterpret_cast<const std::uint8_t *>(p);
    const auto *to = reinterpret_cast<const std::uint8_t *>(end);
    const std::size_t length = static_cast<std::size_t>(to - from);
    // Most values are short: below a full vector, a 16-byte one (every target has it) still helps.
    const hn::ScalableTag<std::uint8_t> full;
    const hn::CappedTag<std::uint8_t, 16> narrow;
    const std::uint8_t *found = nullptr;
    if (length >= hn::Lanes(full))
        found = FindIn<K>(full, from, to, bytes);
    else if (length >= hn::Lanes(narrow))
        found = FindIn<K>(narrow, from, to, bytes);
    else
        return FindFirstOfScalar(p, end, set);
    return p + (found - from);
}

const char *FindFirstOfVector(const char *p, const char *end, const ByteSet &set) {
    switch (set.size()) {
        case 1:
            return FindK<1>(p, end, set);
        case 2:
            return FindK<2>(p, end, set);
        case 3:
            return FindK<3>(p, end, set);
        case 4:
            return FindK<4>(p, end, set);
        case 5:
            return FindK<5>(p, end, set);
        case 6:
            return FindK<6>(p, end, set);
        case 7:
            return FindK<7>(p, end, set);
        default:
            return FindK<8>(p, end, set);
    }
}

using Finder = const char *(*)(const char *, const char *, const ByteSet &);

// This target's finder, so that it can be called with no dispatch once chosen.
Finder ThisTargetsFinder() {
    return &FindFirstOfVector;
}

}  // namespace HWY_NAMESPACE
}  // namespace quorvel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quorvel {

namespace {

HWY_EXPORT(ThisTargetsFinder);

using Finder = const char *(*)(const char *, const char *, const ByteSet &);

// The finder in use, chosen on the first call: values are short, so a dispatch on every call would
// cost as much as the search.
std::atomic<Finder> chosenFinder{nullptr};

const char *FindScalar(const char *p, const char *end, const ByteSet &set) {
    return FindFirstOfScalar(p, end, set);
}

Finder ChooseFinder() {
    const Finder finder = byte_scan::oneByteAtATime.load(std::memory_order_relaxed)
                              ? &FindScalar
                              : HWY_DYNAMIC_DISPATCH(ThisTargetsFinder)();
    chosenFinder.store(finder, std::memory_order_relaxed);
    return finder;
}

}  // namespace

const char *FindFirstOfInLong(const char *p, const char *end, const ByteSet &set) {
    Finder finder = chosenFinder.load(std::memory_order_relaxed);
    if (finder == nullptr) finder = ChooseFinder();
    return finder(p, end, set);
}

void UseScalarByteScan(bool scalar) {
    byte_scan::oneByteAtATime.store(scalar, std::memory_order_relaxed);
    chosenFinder.store(nullptr, std::memory_order_relaxed);
}

}  // namespace quorvel
#endif  // HWY_ONCE
