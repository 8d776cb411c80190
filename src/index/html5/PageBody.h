// The web page's body: the keywords as the sorted records come back, under their letter headings.
// It is made in two stages on two threads: one merges the records of each keyword and works out what
// the keyword shows (its link, its topics' labels and links); the caller's thread writes each keyword
// in its place among its letter group and parents, with its id, which hangs on every id given before it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "index/html5/Collation.h"
#include "index/html5/Html5Page.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/PageOutput.h"
#include "index/html5/PageWords.h"
#include "index/html5/SortedRecords.h"

namespace quorvel::html5 {

struct BodyReport {
    std::size_t keywords = 0;
    // Targets shown without a link, as they only work on the index's own computer: how many, and the
    // first ten thousand of them.
    std::size_t localOnlyCount = 0;
    std::vector<std::string> localOnly;
};

// Writes the keywords of records into out. groupIds: the id of each of collation's letter groups
// (empty for a group no keyword is in); ids gives the keywords theirs, after those of the letters and
// of seeAlso's targets. words are the page's own, in its language.
BodyReport WriteBody(SortedRecords &records, PageOutput &out, IdAllocator &ids, SeeAlsoTargets &seeAlso,
                     const Collation &collation, const std::vector<std::string> &groupIds,
                     const PageWords &words, const Html5Options &options);

}  // namespace quorvel::html5
