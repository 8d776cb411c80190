// The classic page, which both readers write: a fixed frame, a centred title, and a line per keyword,
// topic and cross-reference. Values go in as they stand in the index (they are already HTML text),
// trimmed and converted in no way, except that nothing of them may become markup (PagePiece.h). Every
// line ends in CR LF, the last one too.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "index/page/PageWriter.h"

namespace quorvel {

// The one definition of each line form. An empty titleText gives the default title naming indexPath.
void EmitPageHead(PageLineSink &out, std::string_view titleText, std::string_view indexPath);
void EmitPageTail(PageLineSink &out);

// The line forms by nesting level, 1 being the top: levels 1 and 2 are the keyword, topic, sub-keyword
// and sub-topic rows of the classic page, and each deeper level indents eight &nbsp; more than the one
// above it.
// Levels past kDeepestLevel are indented as that one, so a deeply nested file cannot blow up the page.
inline constexpr std::size_t kDeepestLevel = 32;

// target makes the keyword text a link; id names the heading so the page can link to it.
void EmitKeywordLine(PageLineSink &out, std::size_t level, PageValue keyword,
                     std::optional<PageValue> target = std::nullopt, std::string_view id = {});
// A topic without a target is shown as its bare title.
void EmitTopicLine(PageLineSink &out, std::size_t level, PageValue title, std::optional<PageValue> target);
// A cross-reference, at the indentation of a topic: a link to the heading with id, plain text without.
void EmitSeeAlsoLine(PageLineSink &out, std::size_t level, PageValue keyword, std::string_view id);

}  // namespace quorvel
