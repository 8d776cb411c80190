// The page for the web: one self-contained HTML5 document in UTF-8 made from the sitemap reader's
// entries: keywords in the order of the index's language, each once with all its topics, under letter
// headings that a letter bar links to; topic links that can be told apart; a filter box; See Also
// links that find their keyword however it is spelt; links that work on a web server. The classic
// page is untouched by any of this.
//
// The index is read twice. The first reading learns what the rest needs: whether the text is UTF-8,
// what the header declares or its text suggests, and the names See Also references give. The second
// turns every keyword into a record, sorted in bounded memory (SortedRecords), and the page is written
// as the sorted records come back, keywords with the same text merged as they meet: merged on one
// thread, written on another.
//
// Memory, whatever the size of the index: the records take at most recordsBudget (32 MiB; sorted runs
// beyond it go to an unnamed scratch file, read back through buffers of an eighth of it); the See Also
// names a quarter of it, in each reading; each distinct See Also name 32 bytes, each top-level
// keyword's id 16 (ids of sub-keywords are not kept); records on their way to the keying thread
// about 1.5 MiB, keywords on their way to the writing thread about 1.5 MiB. A keyword longer than 4 KiB
// sorts by its first 4 KiB (Collation::AppendSortKey). A value longer than valueBudget (1 MiB) is never
// held whole, but a long target, which becomes a link whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/files/ByteSink.h"
#include "index/html5/PageFrame.h"
#include "index/html5/SortedRecords.h"
#include "index/html5/TopicLabels.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"

namespace quorvel::html5 {

struct Html5Options {
    std::string_view title;  // HTML text, as -t gives it; empty gives the default naming indexPath
    std::string_view indexPath;
    // The encoding of an index that is not UTF-8; also makes references up to U+00FF stand for its bytes.
    // It wins over what the index declares or its text suggests.
    std::optional<std::string> encoding;
    // The language (BCP 47) of the index; wins over what its header says.
    std::optional<std::string> language;
    bool indexOrder = false;  // keep the index's order, merging only repeats in a row
    // Titles of topics, for telling apart links whose names do not (none known when empty). Asked on
    // a thread of the conversion's own, one call at a time.
    TopicTitleLookup topicTitles;
    // The code page of the compiled help file the index comes from, for text that is neither UTF-8 nor
    // declared.
    std::optional<std::string> helpEncoding = std::nullopt;
    // What the keywords' records may take in memory before sorted runs go to a scratch file.
    std::size_t recordsBudget = SortedRecords::kDefaultBudget;
    // Links to the other pages of a website the page is part of, above its letters; none for a page
    // of its own.
    std::vector<FrameLink> siteLinks = {};
    // The longest value held whole as it is read; the text of a longer one is kept in a scratch file
    // past its first LongTexts::kHeadBytes.
    std::size_t valueBudget = SitemapTokenizer::kValueBudget;
};

// Throws UnknownEncodingError for an options.encoding the C library does not know, and OutputFileError
// when the scratch file for a large index fails. warnings hears of bytes shown as U+FFFD, of an
// encoding guessed or assumed, of a declared charset that is unknown, of links that only work on the
// writer's computer, of an index with no entries, and, when it wants what is passed over, which
// encoding the text was read in and each link left out. Read errors reach the caller.
void ConvertSitemapHtml5(const IndexSource &source, const Html5Options &options, ByteSink &out,
                         WarningSink *warnings = nullptr);

}  // namespace quorvel::html5
