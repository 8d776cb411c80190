/*
 * Writes the lines of the classic index page to a PageLineSink: the frame and heading, then one
 * line per keyword, topic or cross-reference, then the closing tags. Callers emit the head first
 * and the tail last, with the entries between them in page order. Each function passes a line as a
 * list of pieces, where literals are markup and index values are marked with AsText or AsTarget so
 * that they get escaped. Indentation comes from one shared run of &nbsp; entities.
 */
#include "index/page/ClassicPage.h"

#include <algorithm>

namespace quorvel {

namespace {

// The counts of &nbsp; are what existing pages hold; keep them: a topic of a top keyword 3, a keyword
// on the second level 7 and its topics 11, then eight more each level down.
constexpr std::size_t kTopTopicIndent = 3;
constexpr std::size_t kSecondKeywordIndent = 7;
constexpr std::size_t kSecondTopicIndent = 11;
constexpr std::size_t kIndentPerLevel = 8;
constexpr std::string_view kNbsp = "&nbsp;";

// count &nbsp; entities; enough for a topic at the deepest level.
std::string_view Indent(std::size_t count) {
    // Built once, on first use, and never changed, so the views handed out stay valid. It holds 11
    // + 8 * 30 = 251 entities, the indent of a topic at level 32.
    static const std::string kRun = [] {
        std::string run;
        for (std::size_t i = 0; i < kSecondTopicIndent + kIndentPerLevel * (kDeepestLevel - 2); ++i)
            run.append(kNbsp);
        return run;
    }();
    // Both lengths are whole multiples of the entity's size, so the cut never falls inside an
    // entity.
    return std::string_view(kRun).substr(0, std::min(count * kNbsp.size(), kRun.size()));
}

std::string_view KeywordIndent(std::size_t level) {
    // level must be at least 2, as the subtraction is unsigned. Level 3 gives 7 + 8 = 15 entities.
    return Indent(kSecondKeywordIndent + kIndentPerLevel * (std::min(level, kDeepestLevel) - 2));
}
std::string_view TopicIndent(std::size_t level) {
    return level <= 1 ? Indent(kTopTopicIndent)
                      : Indent(kSecondTopicIndent + kIndentPerLevel * (std::min(level, kDeepestLevel) - 2));
}

}  // namespace

void EmitPageHead(PageLineSink &out, std::string_view titleText, std::string_view indexPath) {
    out.Line({"<html>"});
    out.Line({"<body>"});
    out.Line({""});
    if (!titleText.empty()) {
        out.Line({R"(<p align="center"><font size="5"><b>)", AsText(titleText), "</b></font></p>"});
    } else {
        out.Line({R"(<p align="center"><font size="5"><b>Generated HTML Index from )", AsText(indexPath),
                  "</b></font></p>"});
    }
}

void EmitKeywordLine(PageLineSink &out, std::size_t level, PageValue keyword, std::optional<PageValue> target,
                     std::string_view id) {
    // The odd "size =" is what existing pages hold; keep it. Most headings have neither link nor id and
    // take the short forms.
    const bool top = level <= 1;
    if (top) out.Line({""});
    // These short forms spell the same markup as the long ones below with their optional pieces
    // empty; a change to one has to be made in the other.
    if (!target && id.empty()) {
        if (top) {
            out.Line({R"(<p align="left"><font size ="4"><b>)", AsText(keyword), "</b></font></p>"});
        } else {
            out.Line({R"(<p align="left">)", KeywordIndent(level), " ", AsText(keyword), "</p>"});
        }
        return;
    }
    const bool named = !id.empty();
    const std::string_view idOpen = named ? R"( id=")" : "", idClose = named ? R"(")" : "";
    const std::string_view linkOpen = target ? R"(<a href=")" : "", linkMid = target ? R"(">)" : "";
    const std::string_view linkClose = target ? "</a>" : "";
    // Without a target an empty value fills the href's place, so one list of pieces serves
    // headings with and without a link.
    const PageValue href = target.value_or(PageValue(""));
    if (top) {
        // id is passed as a plain string_view and so counts as markup, written unescaped; it must
        // already be fit for an attribute.
        out.Line({R"(<p align="left")", idOpen, id, idClose, R"(><font size ="4"><b>)", linkOpen,
                  AsTarget(href), linkMid, AsText(keyword), linkClose, "</b></font></p>"});
    } else {
        out.Line({R"(<p align="left")", idOpen, id, idClose, ">", KeywordIndent(level), " ", linkOpen,
                  AsTarget(href), linkMid, AsText(keyword), linkClose, "</p>"});
    }
}

void EmitTopicLine(PageLineSink &out, std::size_t level, PageValue title, std::optional<PageValue> target) {
    if (target) {
        out.Line({R"(<p align="left">)", TopicIndent(level), R"( <a href=")", AsTarget(*target), R"(">)",
                  AsText(title), "</a></p>"});
    } else {
        out.Line({R"(<p align="left">)", TopicIndent(level), " ", AsText(title), "</p>"});
    }
}

void EmitSeeAlsoLine(PageLineSink &out, std::size_t level, PageValue keyword, std::string_view id) {
    // id must be the one given to EmitKeywordLine for the heading, or the link leads nowhere.
    if (!id.empty()) {
        out.Line({R"(<p align="left">)", TopicIndent(level), R"( See also: <a href="#)", id, R"(">)",
                  AsText(keyword), "</a></p>"});
    } else {
        out.Line({R"(<p align="left">)", TopicIndent(level), " See also: ", AsText(keyword), "</p>"});
    }
}

void EmitPageTail(PageLineSink &out) {
    out.Line({""});
    out.Line({"</body>"});
    out.Line({"</html>"});
}

}  // namespace quorvel
