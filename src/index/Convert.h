// The one entry point of every conversion: the window, hhk2html, the benchmarks and the fuzzers all
// come here. Options name the reader and the page format; the source says where the index's bytes come
// from (source/IndexSource.h, chm/OpenIndex.h); the page goes to a byte sink.
//
// The layers, each using only those below it (cmake/CheckLayers.cmake holds them to it):
//   text/     ASCII classes and case, UTF-8, character references, the script-scheme rule
//   files/    byte sinks, output files, scratch files, write loops
//   page/     page lines, escaping, the page writer, warnings
//   source/   reading an index's bytes (beside page/, needing neither)
//   exact/, sitemap/   the two readers, side by side, each writing the classic page
//   html5/    the web page, written from the sitemap reader's entries
//   this file
//   chm/      compiled help files as a source; chm/OpenIndex.h is its entry point
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/files/ByteSink.h"
#include "index/html5/PageFrame.h"
#include "index/html5/TopicLabels.h"
#include "index/page/Warnings.h"
#include "index/source/IndexSource.h"

namespace quorvel {

enum class IndexReader {
    Sitemap,  // reads any index as an HTML parser would
    Exact,    // the window's reader: the classic layout, byte for byte as it has always been read
};

enum class PageFormat {
    Classic,  // the plain page of headings and links
    Html5,    // the page for the web; read with the sitemap reader
};

enum class KeywordOrder {
    Language,  // sorted as the index's language sorts, each keyword once
    Index,     // as the index lists them, repeats in a row made one
};

struct ConvertOptions {
    IndexReader reader = IndexReader::Sitemap;
    PageFormat format = PageFormat::Classic;
    std::string_view title;      // HTML text; empty gives the default title naming indexPath
    std::string_view indexPath;  // as the user gave it
    // For the web page: the encoding of an index that is not UTF-8, the language (a BCP 47 tag) whose
    // order and letters it follows when the index does not say, and the order of its keywords.
    std::optional<std::string> encoding = std::nullopt;
    std::optional<std::string> language = std::nullopt;
    KeywordOrder order = KeywordOrder::Language;
    // For the web page: the code page of the compiled help file the index comes from (see
    // chm::HelpEncodingOf), for text that is neither UTF-8 nor declared.
    std::optional<std::string> helpEncoding = std::nullopt;
    // For the web page: the titles of the topics, where known, for links whose names are alike.
    html5::TopicTitleLookup topicTitles = {};
    // For the web page of a website: links to the site's other pages.
    std::vector<html5::FrameLink> siteLinks = {};
};

// Throws IndexReadError from the source, html5::UnknownEncodingError for an encoding the C library does
// not know, and std::invalid_argument for the web page with the exact reader. warnings, when given,
// hears what the reader lost, recovered or (if it wants) passed over, and of an index with no entries.
void Convert(const ConvertOptions &options, const IndexSource &source, ByteSink &out,
             WarningSink *warnings = nullptr);

// Checks an encoding name for ConvertOptions::encoding before any conversion: throws an error
// derived from std::runtime_error, whose what() says why, for a name the web page cannot decode with.
void CheckEncodingName(const std::string &name);

// A language tag for ConvertOptions::language as the web page takes it (BCP 47, or a Windows language
// id), or nothing when the text is not one.
std::optional<std::string> ReadLanguageTag(std::string_view text);

// The page of bytes held in memory.
std::string ConvertBytes(const ConvertOptions &options, std::string_view indexBytes,
                         WarningSink *warnings = nullptr);

// Shorthands for the classic page of bytes in memory, by reader.
inline std::string ConvertIndexBytes(std::string_view indexBytes, std::string_view title,
                                     std::string_view indexPath, WarningSink *warnings = nullptr) {
    return ConvertBytes({IndexReader::Exact, PageFormat::Classic, title, indexPath, std::nullopt,
                         std::nullopt, KeywordOrder::Language},
                        indexBytes, warnings);
}
inline std::string ConvertSitemapBytes(std::string_view indexBytes, std::string_view title,
                                       std::string_view indexPath, WarningSink *warnings = nullptr) {
    return ConvertBytes({IndexReader::Sitemap, PageFormat::Classic, title, indexPath, std::nullopt,
                         std::nullopt, KeywordOrder::Language},
                        indexBytes, warnings);
}

}  // namespace quorvel
