// The page for the web: one self-contained HTML5 document in UTF-8 made from the sitemap reader's
// entries, with a letter bar, an id on every keyword, See Also links that find their keyword however
// it is spelt, and links that work on a web server. The classic page is untouched by any of this.
//
// The index is read twice. The first reading learns what the page's top and its links need before
// any of it is written: whether the text is UTF-8 and what the header declares, the first keyword of
// each letter, and which keywords the See Also references lead to. The second writes the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "index/files/ByteSink.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"

namespace quorvel::html5 {

struct Html5Options {
    std::string_view title;  // HTML text, as -t gives it; empty gives the default naming indexPath
    std::string_view indexPath;
    // The encoding of an index that is not UTF-8; also makes references up to U+00FF stand for its bytes.
    std::optional<std::string> encoding;
};

// Throws UnknownEncodingError for an options.encoding the C library does not know. warnings hears of
// bytes shown as U+FFFD, of a declared charset that is unknown, of an index with no entries, and, when
// it wants what is passed over, which encoding the text was read in. Read errors reach the caller.
void ConvertSitemapHtml5(const IndexSource &source, const Html5Options &options, ByteSink &out,
                         WarningSink *warnings = nullptr);

}  // namespace quorvel::html5
