// How keywords are named on the page: the key by which a See Also finds its keyword, the id a keyword
// carries, and the letter it is filed under in the letter bar. All work on decoded text (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel::html5 {

// The text with blanks run together and trimmed, in lower case: "Fruit" and " fruit" name one keyword.
std::string MatchKey(std::string_view text);

// A short, readable id from the text: letters and digits in lower case, runs of anything else as one
// '-'; "k" when nothing is left. Ids made by it never start with '_'.
std::string Slug(std::string_view text);

// The letter bar's group of a keyword: A to Z for Latin letters without marks, "0–9" for digits, "#"
// for anything that is no letter, else the keyword's first letter in upper case.
std::string LetterGroup(std::string_view text);

inline constexpr std::string_view kDigitsGroup =
    "0\xE2\x80\x93"
    "9";
inline constexpr std::string_view kSymbolsGroup = "#";

// A set of 64-bit fingerprints in one flat table, filled to between half and three quarters: 16 bytes
// a member at most (32 for the moment it grows).
class FingerprintSet {
public:
    // Returns false when it was there already.
    bool Insert(std::uint64_t fingerprint);
    bool Contains(std::uint64_t fingerprint) const;
    void Clear() { std::vector<std::uint64_t>().swap(slots_), size_ = 0; }

private:
    std::size_t SlotOf(std::uint64_t fingerprint) const;

    std::vector<std::uint64_t> slots_;  // 0 is empty; a fingerprint of 0 is kept as 1
    std::size_t size_ = 0;
};

std::uint64_t Fingerprint(std::string_view text);

// Gives each keyword an id no other has: its slug, or the slug with "-2", "-3", ... once taken.
class IdAllocator {
public:
    std::string Allocate(std::string_view slug);

private:
    FingerprintSet used_;
    std::unordered_map<std::uint64_t, std::uint32_t> nextSuffix_;  // only for slugs met more than once
};

}  // namespace quorvel::html5
