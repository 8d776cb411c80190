#include "index/page/PagePiece.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "index/text/ScriptScheme.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

namespace {

// The bytes a value may not hold as they stand: in text, '<' and '>'; in an attribute, '"' too.
constexpr std::array<bool, 256> SpecialBytes(bool inAttribute) {
    std::array<bool, 256> special{};
    special['<'] = special['>'] = true;
    special['"'] = inAttribute;
    return special;
}
constexpr std::array<bool, 256> kTextSpecial = SpecialBytes(false), kAttributeSpecial = SpecialBytes(true);

char *Reference(char c, char *at) {
    const std::string_view reference = c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
    std::memcpy(at, reference.data(), reference.size());
    return at + reference.size();
}

char *Copy(std::string_view bytes, char *at) {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

}  // namespace

char *WriteEscaped(std::string_view value, bool inAttribute, char *at) {
    // Values are short and mostly need nothing, so bytes are copied as they are checked, with no call
    // per run: sixteen at a time where the machine allows (the room for references leaves space to
    // store them whole), then eight, then one by one.
    const std::array<bool, 256> &special = inAttribute ? kAttributeSpecial : kTextSpecial;
    const char *p = value.data();
    const char *const end = p + value.size();
    const char *copiedAsIs = p;  // bytes from here to p were copied unchanged
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                  quote = _mm_set1_epi8(inAttribute ? '"' : '<');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at), bytes);
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt)),
                                           _mm_cmpeq_epi8(bytes, quote)));
        if (mask == 0) {
            p += 16;
            at += 16;
            continue;
        }
        const int clean = std::countr_zero(static_cast<unsigned>(mask));
        at = Reference(p[clean], at + clean);
        p += clean + 1;
        copiedAsIs = p;
    }
#endif
    // Then eight at a time, the last eight perhaps overlapping bytes already copied as they stand.
    const auto holdsSpecial = [inAttribute](std::uint64_t word) {
        const auto holdsZero = [](std::uint64_t x) {
            return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
        };
        return holdsZero(word ^ 0x3C3C3C3C3C3C3C3Cull) || holdsZero(word ^ 0x3E3E3E3E3E3E3E3Eull) ||
               (inAttribute && holdsZero(word ^ 0x2222222222222222ull));
    };
    std::uint64_t word;
    while (end - p >= 8) {
        std::memcpy(&word, p, 8);
        if (holdsSpecial(word)) break;
        std::memcpy(at, p, 8);
        p += 8;
        at += 8;
    }
    if (p < end && end - p < 8 && end - copiedAsIs >= 8) {
        const char *const last = end - 8;
        std::memcpy(&word, last, 8);
        if (!holdsSpecial(word)) {
            std::memcpy(at - (p - last), last, 8);
            at += end - p;
            p = end;
        }
    }
    for (; p < end; ++p) {
        if (special[static_cast<unsigned char>(*p)]) {
            at = Reference(*p, at);
        } else {
            *at++ = *p;
        }
    }
    return at;
}

char *EndValue(std::string_view value, char *at) {
    return MayLeaveIso2022JpAscii(value) ? Copy(kIso2022JpAscii, at) : at;
}

char *WritePiece(const PagePiece &piece, char *at) {
    switch (piece.kind) {
        case PieceKind::Markup:
            return Copy(piece.bytes, at);
        case PieceKind::Text:
            return EndValue(piece.bytes, WriteEscaped(piece.bytes, false, at));
        case PieceKind::Target:
            return IsScriptTarget(piece.bytes) ? at
                                               : EndValue(piece.bytes, WriteEscaped(piece.bytes, true, at));
    }
    return at;
}

void AppendPiece(std::string &line, const PagePiece &piece) {
    if (piece.longValue) {
        std::string whole(static_cast<std::size_t>(piece.longValue->Size()), '\0');
        piece.longValue->Read(0, whole.data(), whole.size());
        AppendPiece(line, PagePiece(whole, piece.kind));
        return;
    }
    const std::size_t size = line.size();
    line.resize(size + MaxPageSize(piece));
    line.resize(static_cast<std::size_t>(WritePiece(piece, line.data() + size) - line.data()));
}

}  // namespace quorvel
