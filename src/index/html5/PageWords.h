// The web page's own words (the filter's label, the letter bar's name, the count of matches, the default
// title...) in the page's language, so that a German or Japanese index does not speak English around
// its keywords. English for a language the table does not hold.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::html5 {

struct PageWords {
    std::string_view filterKeywords;  // the filter box's label and placeholder
    std::string_view letters;         // the letter bar's name
    std::string_view symbols;         // the name of the group of keywords that start with no letter
    std::string_view otherScripts;    // the name of a group of letters of several scripts
    std::string_view noMatch;         // what the filter says when no keyword holds the typed words
    // How many keywords the filter found, "{n}" standing for the number, in the plural forms the
    // language has (as Unicode's plural rules name them; other for a language with one form).
    std::string_view matchesOne;
    std::string_view matchesFew;
    std::string_view matchesMany;
    std::string_view matchesOther;
    std::string_view generatedIndex;      // the default title
    std::string_view generatedIndexFrom;  // the default title naming the index's file, "{file}"
    std::string_view noEntries;           // the page of an index with no keywords
    std::string_view seeAlso;             // before a keyword's See Also names, with its colon
    // A site's pages: the name of the links between them, each link's words, and the titles of the
    // contents and index pages ("{title}" the help's).
    std::string_view site;
    std::string_view start;
    std::string_view contents;
    std::string_view index;
    std::string_view contentsTitle;
    std::string_view indexTitle;
};

// The words for a BCP 47 tag (any case): by its language, and for Chinese by its script or region.
const PageWords &PageWordsFor(std::string_view language);

// text with each "{name}" replaced by value.
std::string FillIn(std::string_view text, std::string_view name, std::string_view value);

}  // namespace quorvel::html5
