// The words of a keyword's topic links, chosen so that a reader can tell them apart: no link under a
// keyword has empty text, and no two have the same.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

// The title of the topic a target leads to, where one is known (a compiled file's topic table, the
// <title> of a topic page): asked only for topics whose own names do not tell them apart.
using TopicTitleLookup = std::function<std::optional<std::string>(std::string_view target)>;

// The title a topic page's <title> gives, blanks run together, or nothing when it gives none. The
// page's bytes are read in the charset its head declares, else as UTF-8 when they are, else in
// fallbackEncoding (the code page its help file was written in).
std::optional<std::string> TopicPageTitle(std::string_view page, std::string_view fallbackEncoding);

struct TopicToLabel {
    std::string_view title;   // the topic's name in the index, decoded
    std::string_view target;  // decoded; empty for none
};

// The page name of a target: its last path segment without the extension ("os" for
// "library/os.html#index-2").
std::string PageName(std::string_view target);

// Labels in the topics' order. A topic whose name is empty, or shared with another topic or with the
// keyword itself when the keyword is a link (keywordTaken), is named by its known title, else by its
// page name (after its own name when that says something besides the keyword), else by its page and
// fragment ("install#a"), else numbered "[1]", "[2]", as Sphinx numbers the further links of a term.
std::vector<std::string> LabelTopics(std::string_view keyword, bool keywordTaken,
                                     const std::vector<TopicToLabel> &topics,
                                     const TopicTitleLookup &titles = {});
// The same into labels, whose strings keep their room from one keyword to the next.
void LabelTopics(std::string_view keyword, bool keywordTaken, const std::vector<TopicToLabel> &topics,
                 const TopicTitleLookup &titles, std::vector<std::string> &labels);

}  // namespace quorvel::html5
