/*
 * Makes the names by which keywords are matched, linked and grouped, and keeps track of which are
 * taken. Matching and slugs both read the text one character at a time, lowering case and folding
 * blanks. Two open-addressed hash tables remember fingerprints instead of texts: one holds the ids
 * given out, the other the See Also names. The latter move through states in a fixed order:
 * AddName, then MarkFound as keywords are read, then AllocateIds, after which IdOf and TakeAnchor
 * give answers.
 */
#include "index/html5/KeywordIds.h"

#include <locale.h>
#include <wctype.h>

#include <functional>

#include "index/html5/TextDecoding.h"
#include "index/text/Ascii.h"
#include "index/text/Fingerprint.h"
#include "index/text/Utf8.h"

namespace quorvel::html5 {

namespace {

// Letter case and classes of all of Unicode come from the C library's UTF-8 locale, used only here and
// never installed for the process.
locale_t Utf8Locale() {
    // Looked up once, on first use, and kept for the life of the process; C++ makes this
    // initialization safe between threads. When none of the names exists the result is null, and
    // the callers below have to allow for it.
    static const locale_t locale = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (const locale_t found = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return found;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

// ASCII never needs the locale, so it is lowered the same on any system. Without a locale, other
// characters stay as they are.
char32_t Lower(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(c)));
    const locale_t locale = Utf8Locale();
    return locale ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale)) : c;
}

char32_t Upper(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(c)));
    const locale_t locale = Utf8Locale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), locale)) : c;
}

// Without a locale no character beyond ASCII counts as a letter: Slug then treats it as a gap and
// LetterGroup files it under the symbols.
bool IsLetterOrDigit(char32_t c) {
    if (c < 0x80) return IsAsciiAlnum(static_cast<char>(c));
    const locale_t locale = Utf8Locale();
    return locale && ::iswalnum_l(static_cast<wint_t>(c), locale);
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
}

}  // namespace

namespace {

// The characters of a text's match key one by one, without making the key.
class MatchKeyReader {
public:
    explicit MatchKeyReader(std::string_view text) : text_(text) {}
    // The next character of the key (a blank run as ' '); false at its end.
    bool Next(char32_t &c) {
        // The character that ended a blank run was read already when the space was given, so it
        // comes out now, before any more text is read.
        if (blank_) {
            blank_ = false;
            c = pending_;
            return true;
        }
        bool blank = false;
        while (at_ < text_.size()) {
            const auto b = static_cast<unsigned char>(text_[at_]);
            const char32_t code = b < 0x80 ? (++at_, b) : NextUtf8Code(text_, at_);
            if (IsBlank(code)) {
                // Blanks before the first character are dropped, since started_ is still false.
                // Those at the end are dropped too, as a space is given only once a character
                // follows: "  Red   Fox " reads as "red fox".
                blank = started_;
                continue;
            }
            started_ = true;
            c = code < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<char>(code))) : Lower(code);
            if (blank) {
                // The blanks before the character stand as one space.
                pending_ = c;
                blank_ = true;
                c = ' ';
            }
            return true;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool started_ = false;
    bool blank_ = false;  // a space was given; pending_ comes next
    char32_t pending_ = 0;
};

}  // namespace

std::string MatchKey(std::string_view text) {
    std::string key;
    // Only a first guess at the size: a character's lower case can take more or fewer bytes in
    // UTF-8.
    key.reserve(text.size());
    MatchKeyReader reader(text);
    for (char32_t c = 0; reader.Next(c);) {
        if (c < 0x80)
            key += static_cast<char>(c);
        else
            AppendUtf8(c, key);
    }
    return key;
}

bool SameMatchKey(std::string_view a, std::string_view b) {
    MatchKeyReader ra(a), rb(b);
    char32_t ca = 0, cb = 0;
    for (;;) {
        // Both readers advance in every round, to stay in step. If one ends first, as "fruit" does
        // against "fruits", the keys differ.
        const bool moreA = ra.Next(ca), moreB = rb.Next(cb);
        if (moreA != moreB) return false;
        if (!moreA) return true;
        if (ca != cb) return false;
    }
}

// The limit counts bytes and is checked before each character, so none is cut in half, and a slug
// can run a little over: 47 bytes, a '-' and a character of four bytes make 52.
std::string Slug(std::string_view text) {
    constexpr std::size_t kLongest = 48;
    std::string slug;
    bool gap = false;
    for (std::size_t at = 0; at < text.size() && slug.size() < kLongest;) {
        const auto b = static_cast<unsigned char>(text[at]);
        const char32_t c = b < 0x80 ? (++at, b) : NextUtf8Code(text, at);
        if (c < 0x80 ? !IsAsciiAlnum(static_cast<char>(c)) : !IsLetterOrDigit(c)) {
            // A gap is only noted here and written when a letter or digit follows, so no slug
            // starts or ends with '-': "(C++ & Java)" becomes "c-java".
            gap = !slug.empty();
            continue;
        }
        if (gap) slug += '-';
        gap = false;
        if (c < 0x80)
            slug += AsciiLower(static_cast<char>(c));
        else
            AppendUtf8(Lower(c), slug);
    }
    return slug.empty() ? std::string("k") : slug;
}

// The first character that is not blank decides: "3D" goes with the digits, "(a)" with the
// symbols, "apple" under "A". Empty or blank text counts as a symbol.
std::string LetterGroup(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextUtf8Code(text, at);
        if (IsBlank(c)) continue;
        if (c < 0x80 && IsAsciiDigit(static_cast<char>(c))) return std::string(kDigitsGroup);
        if (!IsLetterOrDigit(c)) return std::string(kSymbolsGroup);
        std::string group;
        AppendUtf8(Upper(c), group);
        return group;
    }
    return std::string(kSymbolsGroup);
}

std::uint64_t Fingerprint(std::string_view text) {
    return FingerprintOf(text).high;
}

// For example, a top half of 0x80000000 in 1024 slots gives slot 512. Insert and Contains must
// both start here to meet the same members.
std::size_t FingerprintSet::SlotOf(std::uint64_t fingerprint) const {
    // The fingerprint's top half scaled to the table (of fewer than 2^32 slots): any size works, so the
    // table can grow by half.
    return static_cast<std::size_t>(((fingerprint >> 32) * slots_.size()) >> 32);
}

bool FingerprintSet::Insert(std::uint64_t fingerprint) {
    // 0 marks an empty slot, so a fingerprint of 0 shares the place of 1; Contains makes the same
    // change.
    if (fingerprint == 0) fingerprint = 1;
    // Grows before the table would pass three quarters: with 1024 slots, the call that finds 768
    // members makes it 1536. The empty slots left over are what ends the search loops.
    if (4 * (size_ + 1) > 3 * slots_.size()) {
        std::vector<std::uint64_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() + old.size() / 2, 0);
        // Putting the old members back counts them again. The new table is at most about half full
        // with them, so these inner calls do not grow it further.
        size_ = 0;
        for (const std::uint64_t member : old) {
            if (member != 0) Insert(member);
        }
    }
    // Takes the next slot when one is occupied, going round from the last to the first.
    for (std::size_t slot = SlotOf(fingerprint);; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        if (slots_[slot] == fingerprint) return false;
        if (slots_[slot] == 0) {
            slots_[slot] = fingerprint;
            ++size_;
            return true;
        }
    }
}

bool FingerprintSet::Contains(std::uint64_t fingerprint) const {
    if (fingerprint == 0) fingerprint = 1;
    if (slots_.empty()) return false;
    for (std::size_t slot = SlotOf(fingerprint);; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        if (slots_[slot] == fingerprint) return true;
        // An empty slot proves absence because members are never removed singly; a removal would
        // break the chain of slots that others were placed along.
        if (slots_[slot] == 0) return false;
    }
}

// Three calls with "apple" give "apple", "apple-2" and "apple-3". Ids with a suffix are entered in
// used_ too, so a keyword whose own slug is "apple-2" cannot take one already given.
std::string IdAllocator::Allocate(std::string_view slug) {
    const std::uint64_t print = Fingerprint(slug);
    if (used_.Insert(print)) return std::string(slug);
    // Two different slugs sharing a fingerprint only cost the second an unneeded suffix.
    const auto next = nextSuffix_.try_emplace(print, 2).first;
    for (;;) {
        std::string id(slug);
        id += '-';
        // The number moves on even when the id is taken, so it is not tried again: if "apple-2"
        // was a slug of its own, the second "apple" gets "apple-3".
        id += std::to_string(next->second++);
        if (used_.Insert(Fingerprint(id))) return id;
    }
}

namespace {

// Slots with a low half of 0 are empty, so no key's fingerprint may have one.
NameFingerprint KeyFingerprint(std::string_view key) {
    NameFingerprint print = FingerprintOf(key);
    print.low |= 1;
    return print;
}

}  // namespace

// Returns the slot of this fingerprint, or a new one in state Named. The reference holds only
// until an Insert that grows the table, which moves every slot.
SeeAlsoTargets::Slot &SeeAlsoTargets::Insert(std::uint64_t high, std::uint64_t low) {
    if (4 * (size_ + 1) > 3 * slots_.size()) {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() + old.size() / 2, Slot{});
        size_ = 0;
        for (const Slot &member : old) {
            // The inner Insert only claims a place; the assignment then brings the suffix and
            // state along.
            if (member.low != 0) Insert(member.high, member.low) = member;
        }
    }
    // The same scaling as in Find; a change to one without the other would make names unfindable.
    std::size_t slot = static_cast<std::size_t>(((high >> 32) * slots_.size()) >> 32);
    for (;; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        Slot &s = slots_[slot];
        if (s.low == low && s.high == high) return s;
        if (s.low == 0) {
            s.high = high;
            s.low = low;
            ++size_;
            return s;
        }
    }
}

SeeAlsoTargets::Slot *SeeAlsoTargets::Find(std::string_view key) {
    if (slots_.empty()) return nullptr;
    // The names bind by position, so they must stand in the order in which NameFingerprint
    // declares its members.
    const auto [low, high] = KeyFingerprint(key);
    std::size_t slot = static_cast<std::size_t>(((high >> 32) * slots_.size()) >> 32);
    for (;; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        Slot &s = slots_[slot];
        if (s.low == low && s.high == high) return &s;
        if (s.low == 0) return nullptr;
    }
}

// A change in size_ tells that the name is new, so keys_ gets each name once, however many See
// Also entries give it.
void SeeAlsoTargets::AddName(std::string_view key) {
    const std::size_t before = size_;
    const NameFingerprint print = KeyFingerprint(key);
    Insert(print.high, print.low);
    if (size_ != before) keys_.Add(key, {});
}

// Keywords no See Also names are ignored, and a name found before is left alone, so repeated
// keywords change nothing.
void SeeAlsoTargets::MarkFound(std::string_view key) {
    if (Slot *slot = Find(key); slot && slot->state == Slot::Named) slot->state = Slot::Found;
}

void SeeAlsoTargets::AllocateIds(IdAllocator &ids) {
    keys_.Drain([&](std::string_view key, std::string_view) {
        Slot *slot = Find(key);
        // Names no keyword bears stay Named and use up no id; IdOf then has nothing to give for
        // them.
        if (!slot || slot->state != Slot::Found) return;
        // Names with one key have one slug: the slug lowers case and drops blanks as the key does.
        const std::string slug = Slug(key);
        const std::string id = ids.Allocate(slug);
        // Only the number is kept, as the slug can be made from the key again: for slug "apple"
        // and id "apple-3", the text from position 6 is "3". 0 stands for no suffix, as Allocate's
        // numbers start at 2.
        slot->suffix =
            id.size() == slug.size() ? 0 : static_cast<std::uint32_t>(std::stoul(id.substr(slug.size() + 1)));
        slot->state = Slot::Placed;
    });
    keys_.ReleaseScratch();
}

// Gives back the id Allocate returned, provided key is the one the slot was found with.
std::string SeeAlsoTargets::IdText(std::string_view key, const Slot &slot) const {
    std::string id = Slug(key);
    if (slot.suffix != 0) {
        id += '-';
        id += std::to_string(slot.suffix);
    }
    return id;
}

std::optional<std::string> SeeAlsoTargets::IdOf(std::string_view key) const {
    const Slot *slot = Find(key);
    if (!slot || (slot->state != Slot::Placed && slot->state != Slot::Anchored)) return std::nullopt;
    return IdText(key, *slot);
}

// Moving the slot from Placed to Anchored makes a second call with the same key return nothing, so
// one id is not written on two keywords. IdOf goes on answering, as links may come after the
// anchor.
std::optional<std::string> SeeAlsoTargets::TakeAnchor(std::string_view key) {
    Slot *slot = Find(key);
    if (!slot || slot->state != Slot::Placed) return std::nullopt;
    slot->state = Slot::Anchored;
    return IdText(key, *slot);
}

}  // namespace quorvel::html5
