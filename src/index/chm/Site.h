// A compiled help file as a website in a folder: every file it stores, written as the help viewer finds
// it, a contents page, the keyword index's web page and a start page that shows the contents beside the
// way into the help's first topic. Links on these pages use each stored file's own case, and a topic's
// reference that differs from a stored name only in case gets a copy under that name, so the site works
// on a web server that tells case apart. The pages are made, and every file's name checked and its data
// unpacked, before the first file is written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/Convert.h"
#include "index/page/Warnings.h"

namespace quorvel::chm {

struct SiteRequest {
    std::string help;                      // the compiled file's path
    std::string folder;                    // where the site goes, made when missing
    std::optional<std::string> indexName;  // the keyword index to read when the file holds several
    std::string title;                     // HTML text; empty gives the help's own title, else its file name
    std::optional<std::string> encoding;
    std::optional<std::string> language;
    KeywordOrder order = KeywordOrder::Language;
    bool replace = false;  // replace files already in the folder (never the compiled file itself)
};

struct SiteReport {
    std::string startPage;                    // the start page's name in the folder
    std::optional<std::string> contentsPage;  // none when the help holds no table of contents
    std::optional<std::string> indexPage;     // none when it holds no keyword index
    std::size_t files = 0;                    // the help's files written
    std::vector<std::string> copies;          // names written as copies for references in another case
};

// The names Quorvel gives its own pages, each the first of its list that no file of the help takes.
inline constexpr std::string_view kStartPage = "index.html";
inline constexpr std::string_view kStartPageOtherwise = "start";
inline constexpr std::string_view kContentsPage = "contents";
inline constexpr std::string_view kIndexPage = "keywords";

// Throws IndexReadError for the compiled file's faults and TopicWriteError for the folder's; nothing is
// written then, unless the folder fails while being written (a full disk), which leaves every file
// written whole. warnings hears what the pages' readers report, and of a help without contents or
// keyword index.
SiteReport WriteSite(const SiteRequest &request, WarningSink *warnings);

// The references (href and src values, as written) of an HTML page, in order.
std::vector<std::string> PageReferences(std::string_view page);

// The stored name a reference from the page `from` (a stored name) leads to, as written there: its
// folders resolved, its fragment and query dropped, %XX and &amp; decoded; nothing for a reference
// that leaves the help (a scheme, a fragment alone, a path above its root).
std::optional<std::string> ReferencedName(std::string_view from, std::string_view reference);

}  // namespace quorvel::chm
