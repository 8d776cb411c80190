#include "index/html5/FirstReading.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace quorvel::html5 {

namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the bytes hold "also" in any case, as every See Also parameter does; across the pieces given.
// The first reading of most indexes is this scan and little else, so it looks at a block of places at
// once with plain byte compares the compiler turns into vector ones.
class AlsoScan {
public:
    void Feed(std::string_view bytes) {
        if (found_) return;
        // Where the last piece's end and this one's start meet, byte by byte.
        const std::size_t head = std::min<std::size_t>(bytes.size(), kAlso.size() - 1);
        for (std::size_t i = 0; i < head && !found_; ++i) Shift(bytes[i]);
        std::size_t at = 0;
        while (!found_ && at + kBlock + kAlso.size() - 1 <= bytes.size()) {
            found_ = BlockHolds(bytes.data() + at);
            at += kBlock;
        }
        // The rest byte by byte, the window first holding the bytes before it; it ends holding the
        // piece's end.
        const std::size_t rest = std::max(at, head);
        if (rest >= kAlso.size() - 1) {
            for (std::size_t i = rest - (kAlso.size() - 1); i < rest; ++i)
                window_ = (window_ << 8) | Folded(bytes[i]);
        }
        for (std::size_t i = rest; i < bytes.size() && !found_; ++i) Shift(bytes[i]);
    }
    bool Found() const { return found_; }

private:
    static constexpr std::string_view kAlso = "also";
    static constexpr std::size_t kBlock = 64;

    static std::uint32_t Folded(char c) { return static_cast<unsigned char>(c) | 0x20u; }

    // 1 where c is the letter in either case, else 0: without branches, so that a block compares at once.
    static unsigned Is(char c, char letter) {
        return Folded(c) == static_cast<unsigned char>(letter) ? 1u : 0u;
    }

    void Shift(char c) {
        window_ = (window_ << 8) | Folded(c);
        found_ = found_ || window_ == 0x616C736Fu;  // "also"
    }

    // Whether "also" starts at one of the block's places (reading up to three bytes past it).
    static bool BlockHolds(const char *p) {
        unsigned hit = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            hit |= Is(p[i], 'a') & Is(p[i + 1], 'l') & Is(p[i + 2], 's') & Is(p[i + 3], 'o');
        }
        return hit != 0;
    }

    std::uint32_t window_ = 0;
    bool found_ = false;
};

}  // namespace

bool FirstReading::ReadBytesOnly(const IndexSource &source, bool encodingGiven) {
    AlsoScan also;
    source.Read([&](std::string_view chunk) {
        FeedRaw(chunk);
        also.Feed(chunk);
        return !also.Found();
    });
    return !also.Found() && (encodingGiven || utf8Check.Valid() || hints.Charset());
}

void FirstReading::OnEntry(const SitemapEntry &entry) {
    Guess(entry.keyword, entry.longKeyword);
    for (const SitemapTopic &topic : entry.topics) Guess(topic.title, topic.longTitle);
    for (const SitemapSeeAlso &name : entry.seeAlso) {
        // A name too long to hold leads nowhere, as no keyword that long is given an id to lead to.
        if (!name.longName) seeAlso.Add(name.name, {});
    }
}

void FirstReading::Guess(std::string_view text, const LongValue *longText) {
    if (!longText) {
        if (IsAscii(text)) return;
        guess.Feed(text);
        guess.Feed("\n");
        return;
    }
    // A long text in slices: the guess takes only so much of any text.
    constexpr std::size_t kSlice = 64 * 1024;
    std::string slice;
    bool ascii = true;
    for (int pass = 0; pass < 2 && !(pass == 1 && ascii); ++pass) {
        for (std::uint64_t at = 0; at < longText->Size() && (pass == 1 || ascii);) {
            slice.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, longText->Size() - at)));
            longText->Read(at, slice.data(), slice.size());
            at += slice.size();
            if (pass == 0)
                ascii = IsAscii(slice);
            else
                guess.Feed(slice);
        }
    }
    if (!ascii) guess.Feed("\n");
}

FirstReadingResult ReadFirst(const IndexSource &source, bool encodingGiven, std::size_t seeAlsoBudget,
                             std::size_t valueBudget) {
    FirstReadingResult result{std::make_unique<FirstReading>(seeAlsoBudget), {}};
    if (result.reading->ReadBytesOnly(source, encodingGiven)) return result;
    result.reading = std::make_unique<FirstReading>(seeAlsoBudget);
    FirstReading &entries = *result.reading;
    TappedSource tapped(source, [&entries](std::string_view chunk) { entries.FeedRaw(chunk); });
    SitemapReader reader(entries);
    reader.StreamLongValues();
    reader.SetValueBudget(valueBudget);
    result.recoveries = reader.Read(tapped);
    return result;
}

}  // namespace quorvel::html5
