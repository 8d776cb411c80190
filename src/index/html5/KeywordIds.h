// How keywords are named on the page: the key by which a See Also finds its keyword, the id a keyword
// carries, and the letter it is filed under in the letter bar. All work on decoded text (UTF-8).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/html5/SortedRecords.h"

namespace quorvel::html5 {

// The text with blanks run together and trimmed, in lower case: "Fruit" and " fruit" name one keyword.
std::string MatchKey(std::string_view text);
// Whether MatchKey(a) == MatchKey(b), without making either.
bool SameMatchKey(std::string_view a, std::string_view b);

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
    // Forgets every id given, their room too.
    void Clear() {
        used_.Clear();
        nextSuffix_.clear();
    }

private:
    FingerprintSet used_;
    std::unordered_map<std::uint64_t, std::uint32_t> nextSuffix_;  // only for slugs met more than once
};

// The keywords See Also names lead to, known by their keys (MatchKey): a 128-bit hash and an id's
// number for each distinct name however long it is, 24 bytes in a table at most three quarters full
// (32 bytes a name, 64 for the moment it grows). The keys themselves wait to be given ids in order in
// sorted records: in memory up to their budget, beyond it in a scratch file.
class SeeAlsoTargets {
public:
    explicit SeeAlsoTargets(std::size_t keysBudget) : keys_(keysBudget) {}

    // Before the keywords are read: a name See Also gives.
    void AddName(std::string_view key);
    bool Empty() const { return size_ == 0; }
    // A keyword bears key.
    void MarkFound(std::string_view key);
    // Gives an id to each name a keyword bears, in the order of their keys, before any keyword's.
    void AllocateIds(IdAllocator &ids);
    // The id of the keyword key names, when a keyword bears it.
    std::optional<std::string> IdOf(std::string_view key) const;
    // The same, once only: the first keyword written with key carries the id.
    std::optional<std::string> TakeAnchor(std::string_view key);

private:
    struct Slot {
        std::uint64_t high = 0;
        std::uint64_t low = 0;     // both 0: empty
        std::uint32_t suffix = 0;  // the id is the key's slug, then "-suffix" unless 0
        enum : std::uint8_t { Named, Found, Placed, Anchored } state = Named;
    };
    Slot *Find(std::string_view key);
    const Slot *Find(std::string_view key) const { return const_cast<SeeAlsoTargets *>(this)->Find(key); }
    Slot &Insert(std::uint64_t high, std::uint64_t low);
    std::string IdText(std::string_view key, const Slot &slot) const;

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    SortedRecords keys_;
};

}  // namespace quorvel::html5
