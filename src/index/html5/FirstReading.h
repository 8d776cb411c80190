// The web page's first reading of the index: what the second needs to know before it decodes a
// keyword. Whether the text is UTF-8, what the header declares, what the text suggests where nothing
// is declared, and the names See Also gives. Most indexes need only their bytes looked at; the
// entries are read too when there are See Also names to collect or an encoding to guess.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "index/html5/EncodingGuess.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/SortedRecords.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"
#include "index/text/Utf8.h"

namespace quorvel::html5 {

class FirstReading final : public SitemapEntrySink {
public:
    explicit FirstReading(std::size_t seeAlsoBudget) : seeAlso(seeAlsoBudget) {}

    // Reads the bytes alone, which is all most indexes need (UTF-8, or an encoding declared or given,
    // and no See Also); false when the entries must be read too (the See Also names, or the text to
    // guess an encoding from), with a fresh FirstReading.
    bool ReadBytesOnly(const IndexSource &source, bool encodingGiven);

    void FeedRaw(std::string_view bytes) {
        if (!hints.Done()) hints.Feed(bytes);
        utf8Check.Feed(bytes);
    }

    void OnEntry(const SitemapEntry &entry) override;

    HeaderHints hints;
    Utf8Check utf8Check;
    EncodingGuess guess;
    // The names See Also gives, as written, so that they can be decoded once the encoding is chosen;
    // sorted in bounded memory, so that each is decoded once.
    SortedRecords seeAlso;

private:
    void Guess(std::string_view text, const LongValue *longText);
};

struct FirstReadingResult {
    std::unique_ptr<FirstReading> reading;
    // What reading the entries recovered (unclosed comments, tags, quotes), for the second reading
    // to act on as it reaches them rather than read again.
    std::vector<UnclosedAt> recoveries;
};

// The bytes alone where they settle it, else the entries too. seeAlsoBudget: the memory the See
// Also names may take; valueBudget: the longest value held whole.
FirstReadingResult ReadFirst(const IndexSource &source, bool encodingGiven, std::size_t seeAlsoBudget,
                             std::size_t valueBudget);

}  // namespace quorvel::html5
