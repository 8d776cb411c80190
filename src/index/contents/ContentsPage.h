// The contents page: a table of contents (.hhc) as a nested tree in the order its file gives, books as
// collapsible <details> (closed, as a help viewer shows them first), pages as links; never sorted. The
// .hhc is read with the sitemap reader, as a keyword index is: each object's first name is the entry,
// its Local the entry's page, and an entry followed by deeper ones is a book. Nothing of an entry is
// lost: its further names and Locals follow it as links of their own, named as the keyword page names
// a keyword's topics, and an entry with no name is named by its page's title, else its page.
//
// Two forms, as for the keyword page: classic keeps the index's bytes as they are (only what would
// become markup escaped, as on the classic keyword page); html5 is a self-contained UTF-8 page for the
// web, its text decoded and its links made to work on a web server.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/files/ByteSink.h"
#include "index/html5/PageFrame.h"
#include "index/html5/TopicLabels.h"
#include "index/page/Warnings.h"
#include "index/source/IndexSource.h"

namespace quorvel::contents {

struct ContentsOptions {
    bool html5 = false;
    std::string_view title;      // HTML text; empty gives "Generated HTML Contents from INDEX"
    std::string_view indexPath;  // as the user gave it
    // For html5: the encoding of the text, and the code page of the compiled help file it comes from,
    // as the keyword page takes them (see html5/EncodingChoice.h).
    std::optional<std::string> encoding;
    std::optional<std::string> helpEncoding;
    // For html5: the page's language (BCP 47), over what the file's header says; the language of the
    // compiled help file it comes from (its LCID), for a header that says nothing.
    std::optional<std::string> language;
    std::optional<std::string> helpLanguage;
    // The titles of topics, for entries with no name (a compiled file's topic table).
    html5::TopicTitleLookup topicTitles;
    // For html5 pages of a website: each link target written anew where this gives one (such as with
    // a stored file's own case), and links to the site's pages under the heading.
    std::function<std::optional<std::string>(std::string_view target)> fixTarget;
    std::vector<html5::FrameLink> siteLinks;
    // For html5: the start page of a website instead, the tree in a column beside a panel that leads
    // to the help's first topic (its target and its title; an empty title shows the target).
    std::optional<std::pair<std::string, std::string>> startTopic;
};

// Whether a table of contents (or a keyword index) holds an entry, which the pages made of it would
// show; read only as far as the first. Read errors reach the caller.
bool HoldsEntries(const IndexSource &source);

// Throws IndexReadError from the source, html5::UnknownEncodingError for an unknown encoding.
// warnings hears what the sitemap reader reports, of contents with no entries, and, for html5, of
// links left out as only the file's own computer has their files.
void ConvertContents(const IndexSource &source, const ContentsOptions &options, ByteSink &out,
                     WarningSink *warnings = nullptr);

}  // namespace quorvel::contents
