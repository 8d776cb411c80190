// Finding the first of a few bytes, sixteen bytes at a time where the machine has SSE2: the core's
// hot loops look for line ends and for bytes to escape in short runs, where two memchr calls per run
// would cost more than the search.
#pragma once

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

// The first byte from p on that equals a, b or c, or end.
inline const char *FindAnyOf(const char *p, const char *end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb)),
                                          _mm_cmpeq_epi8(bytes, vc));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

}  // namespace quorvel
