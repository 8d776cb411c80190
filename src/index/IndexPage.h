// The HTML page made from the entry table: a fixed frame, a centred title, and one or two lines per
// row. Values go in as they stand in the index (they are already HTML text), trimmed and converted in
// no way, except that nothing of them may become markup (PageText.h). Every line ends in CR LF, the
// last one too.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EntryTable.h"
#include "PageText.h"

namespace quorvel {

// Receives the page one line at a time, each line given as pieces to be joined, each written as its
// kind says (WritePiece).
class PageLineSink {
public:
    virtual ~PageLineSink() = default;
    virtual void Line(std::initializer_list<PagePiece> pieces) = 0;
};

// The one definition of each line form; both the line list and the byte stream are made from these.
void EmitPageHead(PageLineSink &out, std::string_view titleText, std::string_view indexPath);
void EmitRowLines(PageLineSink &out, const EntryRow &row);
void EmitPageTail(PageLineSink &out);

// The row forms by nesting level, 1 being the top: levels 1 and 2 are the keyword, topic, sub-keyword
// and sub-topic rows above, and each deeper level indents eight &nbsp; more than the one above it.
// Levels past kDeepestLevel are indented as that one, so a deeply nested file cannot blow up the page.
inline constexpr std::size_t kDeepestLevel = 32;

// target makes the keyword text a link; id names the heading so the page can link to it.
void EmitKeywordLine(PageLineSink &out, std::size_t level, std::string_view keyword,
                     std::optional<std::string_view> target = std::nullopt, std::string_view id = {});
// A topic without a target is shown as its bare title.
void EmitTopicLine(PageLineSink &out, std::size_t level, std::string_view title,
                   std::optional<std::string_view> target);
// A cross-reference, at the indentation of a topic: a link to the heading with id, plain text without.
void EmitSeeAlsoLine(PageLineSink &out, std::size_t level, std::string_view keyword, std::string_view id);

// An empty titleText gives the default title naming indexPath.
std::vector<std::string> ComposeIndexPage(const EntryTable &table, std::size_t count, std::string_view titleText,
                                          std::string_view indexPath);

// The page bytes: each line followed by CR LF.
std::string JoinPageLines(const std::vector<std::string> &lines);

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace quorvel
