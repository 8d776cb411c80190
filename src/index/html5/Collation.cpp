#include "index/html5/Collation.h"

#include <unicode/alphaindex.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>

#include <optional>
#include <stdexcept>

#include "index/html5/KeywordIds.h"
#include "index/html5/LongTexts.h"

namespace quorvel::html5 {

namespace {

icu::Locale LocaleOf(std::string_view tag) {
    if (tag.empty()) return icu::Locale::getRoot();
    char name[ULOC_FULLNAME_CAPACITY] = {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    const std::string text(tag);
    uloc_forLanguageTag(text.c_str(), name, sizeof name, &parsed, &status);
    if (U_FAILURE(status) || parsed == 0 || name[0] == '\0') return icu::Locale::getRoot();
    return icu::Locale(name);
}

void Check(UErrorCode status, const char *what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// Alphabets whose letters are groups on any page, by a language written in each.
constexpr const char *kAlphabets[] = {"en", "el", "ru", "he", "ar", "hi", "th", "ko", "ja"};
// The first Han character in code point order (the root's) and in the JIS order Japanese uses.
constexpr UChar kHanInCodePointOrder[] = {0x4E00, 0};
constexpr UChar kHanInJisOrder[] = {0x4E9C, 0};
// The label of the group of Han characters.
constexpr const char *kHanGroup = "\xE6\xBC\xA2";
// More labels than the alphabets above hold together; ICU would drop some beyond its default.
constexpr int32_t kMostLabels = 1000;

// The letter groups of locale's order: its own letters, those of kAlphabets, and a group of Han
// characters from hanFirst when given.
std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> LetterIndex(const icu::Locale &locale,
                                                                  std::optional<UChar32> hanFirst) {
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex index(locale, status);
    for (const char *alphabet : kAlphabets) index.addLabels(icu::Locale(alphabet), status);
    if (hanFirst) index.addLabels(icu::UnicodeSet(*hanFirst, *hanFirst), status);
    index.setMaxLabelCount(kMostLabels, status);
    Check(status, "letter groups");
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> built(index.buildImmutableIndex(status));
    Check(status, "letter groups");
    return built;
}

}  // namespace

struct Collation::Icu {
    UCollator *sorting = nullptr;   // identical level: the page's order
    UCollator *grouping = nullptr;  // primary level: digits apart from symbols
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index;
    mutable std::u16string text;
    ~Icu() {
        if (sorting) ucol_close(sorting);
        if (grouping) ucol_close(grouping);
    }
    const UChar *Utf16(std::string_view utf8, int32_t &length) const {
        text.resize(utf8.size() + 1);
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, utf8.data(),
                             static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) length = 0;
        return text.data();
    }
};

Collation::Collation(std::string_view tag) : icu_(std::make_unique<Icu>()) {
    const icu::Locale locale = LocaleOf(tag);
    UErrorCode status = U_ZERO_ERROR;
    icu_->sorting = ucol_open(locale.getName(), &status);
    Check(status, "collation");
    ucol_setAttribute(icu_->sorting, UCOL_STRENGTH, UCOL_IDENTICAL, &status);
    ucol_setAttribute(icu_->sorting, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
    Check(status, "collation");
    icu_->grouping = ucol_open(locale.getName(), &status);
    Check(status, "collation");
    ucol_setStrength(icu_->grouping, UCOL_PRIMARY);

    // The language's own letters, and those of the alphabets help files are often written in on any
    // page (the bar shows only the groups that occur): an index in several scripts gets letters, not
    // one group for all it does not know. Han characters, where the language does not group them
    // itself (by reading or strokes, as Chinese and Korean do), are one group from the first in its
    // order. Whatever else is one group per gap between these, so that no script can make the bar long.
    icu_->index = LetterIndex(locale, std::nullopt);
    status = U_ZERO_ERROR;
    const int32_t han = icu_->index->getBucketIndex(icu::UnicodeString(kHanInCodePointOrder), status);
    Check(status, "letter groups");
    std::string hanLabel;
    if (icu_->index->getBucket(han)->getLabelType() != U_ALPHAINDEX_NORMAL) {
        const UChar32 first =
            ucol_strcoll(icu_->grouping, kHanInJisOrder, 1, kHanInCodePointOrder, 1) == UCOL_LESS
                ? kHanInJisOrder[0]
                : kHanInCodePointOrder[0];
        icu_->index = LetterIndex(locale, first);
        icu::UnicodeString(first).toUTF8String(hanLabel);
    }

    groups_.push_back({Group::Kind::Symbols, std::string(kSymbolsGroup)});
    groups_.push_back({Group::Kind::Digits, std::string(kDigitsGroup)});
    firstBucketGroup_ = static_cast<std::uint32_t>(groups_.size());
    for (int32_t i = 0; i < icu_->index->getBucketCount(); ++i) {
        const icu::AlphabeticIndex::Bucket *bucket = icu_->index->getBucket(i);
        std::string label;
        bucket->getLabel().toUTF8String(label);
        const bool letter = bucket->getLabelType() == U_ALPHAINDEX_NORMAL;
        if (letter && !hanLabel.empty() && label == hanLabel) label = kHanGroup;
        groups_.push_back({letter ? Group::Kind::Letter : Group::Kind::Other, label});
    }
}

Collation::~Collation() = default;

namespace {

// The text up to limit bytes, not cutting a character.
std::string_view Head(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

void Collation::AppendSortKey(std::string_view text, std::string &key) const {
    if (text.size() > kCollatedBytes) {
        // The head's key, then a fingerprint of the whole in bytes 1 to 0x80, so that a longer text
        // sorts after its head alone and two long texts are one keyword only when they are the same.
        AppendSortKey(Head(text, kCollatedBytes), key);
        key.pop_back();
        // A text whose rest is kept aside carries the fingerprint of its whole (LongTexts).
        const std::optional<std::uint64_t> whole = LongTexts::WholeFingerprint(text);
        std::uint64_t print = whole ? *whole : Fingerprint(text);
        for (int i = 0; i < 10; ++i, print >>= 7) key += static_cast<char>(1 + (print & 0x7F));
        key += '\0';
        return;
    }
    int32_t length = 0;
    const UChar *utf16 = icu_->Utf16(text, length);
    const std::size_t at = key.size();
    key.resize(at + 64 + 4 * static_cast<std::size_t>(length));
    for (;;) {
        const int32_t room = static_cast<int32_t>(key.size() - at);
        const int32_t needed =
            ucol_getSortKey(icu_->sorting, utf16, length, reinterpret_cast<uint8_t *>(key.data() + at), room);
        if (needed <= room) {
            key.resize(at + static_cast<std::size_t>(needed));
            return;
        }
        key.resize(at + static_cast<std::size_t>(needed));
    }
}

void Collation::AppendTopLevelKey(std::string_view text, std::uint32_t group, std::string &key) const {
    // Two bytes from 1 to 255 each, in the groups' order.
    key += static_cast<char>(1 + group / 255);
    key += static_cast<char>(1 + group % 255);
    AppendSortKey(text, key);
}

std::uint32_t Collation::GroupOf(std::string_view text) const {
    // The first characters decide; a long keyword is not converted whole.
    constexpr std::size_t kGroupedBytes = 256;
    int32_t length = 0;
    const UChar *utf16 = icu_->Utf16(Head(text, kGroupedBytes), length);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t bucket = icu_->index->getBucketIndex(icu::UnicodeString(false, utf16, length), status);
    if (U_FAILURE(status) || bucket < 0) return 0;
    if (bucket == 0 && icu_->index->getBucket(0)->getLabelType() == U_ALPHAINDEX_UNDERFLOW) {
        // What sorts before the first letter: symbols, then digits.
        static constexpr UChar kZero[] = {u'0'};
        return ucol_strcoll(icu_->grouping, utf16, length, kZero, 1) == UCOL_LESS ? 0 : 1;
    }
    return firstBucketGroup_ + static_cast<std::uint32_t>(bucket);
}

}  // namespace quorvel::html5
