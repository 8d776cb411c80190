// The entry point for compiled help files, beside Convert.h: opening whatever file the user names as an
// index (a compiled help file, known by its first bytes, gives the keyword index inside it; any other
// file is read as an index itself), and writing out a compiled file's topics.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/Convert.h"
#include "index/files/ByteSink.h"
#include "index/html5/TopicLabels.h"
#include "index/page/Warnings.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// compiledIndex picks one of several indexes inside a compiled help file. Throws IndexReadError.
std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex = std::nullopt);

// Standard input as an index: a compiled help file, known by its first bytes as on disk, gives the
// keyword index inside it; anything else is read as an index itself. Throws IndexReadError naming "-".
std::unique_ptr<IndexSource> OpenStandardInput(std::istream &in, const std::optional<std::string> &indexName);

// The code page of the compiled help file a source from OpenIndex or OpenStandardInput comes from, for
// its text that is neither UTF-8 nor declared (ConvertOptions::helpEncoding); nothing for other files.
std::optional<std::string> HelpEncodingOf(const IndexSource &source);

// What the compiled help file a source from OpenIndex or OpenStandardInput comes from says of itself
// (#SYSTEM), for the web page's defaults: its title as HTML text, its language (BCP 47). Nothing for
// other files, or where the file says nothing.
std::optional<std::string> HelpTitleOf(const IndexSource &source);
std::optional<std::string> HelpLanguageOf(const IndexSource &source);

// A contents page: a table of contents (.hhc) given as a file, on standard input, or inside a compiled
// help file, written as a nested tree.
struct ContentsRequest {
    std::string index;                     // as given; "-" for standard input
    std::optional<std::string> entryName;  // the .hhc to read from a compiled file
    bool html5 = false;
    std::string title;  // for html5, empty gives a compiled file's own title where it has one
    std::optional<std::string> encoding;
    std::optional<std::string> language;  // for html5
};

// Asked for outright, or index named like a table of contents (.hhc, in any case).
bool WantsContents(bool asked, const std::string &index);

// Throws as the keyword page's conversion does.
void ConvertContentsOf(const ContentsRequest &request, std::istream &in, ByteSink &out,
                       WarningSink *warnings);

// Whether the regular file at path starts with the signature of a compiled help file. Throws
// IndexReadError as the index readers do when it cannot be read, so a missing file is reported as such.
bool IsCompiledHelpFile(const std::string &path);

// Writes every file of the compiled help file at path into folder, keeping its sub-folders (see
// WriteTopics). The index choice (compiledIndex, as for OpenIndex) is checked first, so that a file
// whose index cannot be read writes nothing. Neither the compiled file itself nor page (the page about
// to be written) is ever replaced, whatever replace says. Throws IndexReadError and TopicWriteError.
void WriteCompiledHelpTopics(const std::string &path, const std::optional<std::string> &compiledIndex,
                             const std::string &folder, bool replace,
                             const std::optional<std::string> &page = std::nullopt);

// The titles of a compiled help file's topics, for the web page's links whose names do not tell them
// apart (TopicTitles.cpp): the title the compiler kept in the topic table, else the <title> of the page
// --topics wrote into topicFolder. An empty lookup unless index is the keyword index or the table of
// contents of the compiled file at path; without the table's titles when the table cannot be read (the page
// is made all the same).
html5::TopicTitleLookup CompiledTopicTitles(const IndexSource &index, const std::string &path,
                                            const std::optional<std::string> &topicFolder);

// A compiled help file as a website in a folder: every file it stores, written as the help viewer finds
// it, a contents page, the keyword index's web page and a start page that shows the contents beside the
// way into the help's first topic. Links on these pages use each stored file's own case, and a topic's
// reference that differs from a stored name only in case gets a copy under that name, so the site works
// on a web server that tells case apart. The pages are made, and every file's name checked and its data
// unpacked, before the first file is written.
struct SiteRequest {
    std::string help;                         // the compiled file's path
    std::string folder;                       // where the site goes, made when missing
    std::optional<std::string> indexName;     // the keyword index to read, over the help's own choice
    std::optional<std::string> contentsName;  // the table of contents to read, likewise
    std::string title;  // HTML text; empty gives the help's own title, else its file name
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

// Throws IndexReadError for the compiled file's faults and TopicWriteError for the folder's; nothing is
// written then, unless the folder fails while being written (a full disk), which leaves every file
// written whole. warnings hears what the pages' readers report, of a help without contents or keyword
// index (or with one that holds no entries), and of each of Quorvel's pages that takes another name
// than its own as the help has a file of that name.
SiteReport WriteSite(const SiteRequest &request, WarningSink *warnings);

}  // namespace quorvel::chm
