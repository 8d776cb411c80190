/*
 * Builds the classic page from an entry table: the head, the rows in table order, then the tail,
 * each line sent to a PageLineSink. ComposeIndexPage collects those lines without their endings,
 * and JoinPageLines adds the endings when the lines become bytes. The emitters keep no state of
 * their own, so the caller must call them in page order.
 */
#include "IndexPage.h"

#include <algorithm>

namespace quorvel {

namespace {

class LineList final : public PageLineSink {
public:
    void Line(std::initializer_list<std::string_view> pieces) override {
        std::string &line = lines.emplace_back();
        for (std::string_view piece : pieces) line.append(piece);
    }
    std::vector<std::string> lines;
};

}  // namespace

void EmitPageHead(PageLineSink &out, std::string_view titleText, std::string_view indexPath) {
    out.Line({"<html>"});
    out.Line({"<body>"});
    out.Line({""});
    if (!titleText.empty()) {
        out.Line({R"(<p align="center"><font size="5"><b>)", titleText, "</b></font></p>"});
    } else {
        out.Line({R"(<p align="center"><font size="5"><b>Generated HTML Index from )", indexPath, "</b></font></p>"});
    }
}

void EmitRowLines(PageLineSink &out, const EntryRow &row) {
    // The odd "size =" and the counts of &nbsp; are what existing pages hold; keep them.
    switch (row.Kind) {
        case EntryKind::Keyword:
            out.Line({""});
            out.Line({R"(<p align="left"><font size ="4"><b>)", row.Keyword, "</b></font></p>"});
            break;
        case EntryKind::Topic:
            out.Line({R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href=")", row.Target, R"(">)", row.Title, "</a></p>"});
            break;
        case EntryKind::SubKeyword:
            out.Line({R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; )", row.Keyword, "</p>"});
            break;
        case EntryKind::SubTopic:
            out.Line({R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=")",
                      row.Target, R"(">)", row.Title, "</a></p>"});
            break;
        // A row of this kind adds nothing, not even a blank line.
        case EntryKind::None:
            break;
    }
}

void EmitPageTail(PageLineSink &out) {
    out.Line({""});
    out.Line({"</body>"});
    out.Line({"</html>"});
}

std::vector<std::string> ComposeIndexPage(const EntryTable &table, std::size_t count, std::string_view titleText,
                                          std::string_view indexPath) {
    // One Keyword row and one Topic row give ten lines: four of head, two for the keyword, one for
    // the topic and three of tail.
    LineList page;
    EmitPageHead(page, titleText, indexPath);
    // count may exceed the table: with count 5 and three rows the loop stops after three, keeping
    // table[k] in range.
    for (std::size_t k = 0; k < std::min(count, table.size()); ++k) EmitRowLines(page, table[k]);
    EmitPageTail(page);
    return std::move(page.lines);
}

std::string JoinPageLines(const std::vector<std::string> &lines) {
    std::size_t size = 0;
    // Summing first gives the exact size, so the appends below need no reallocation; lines of 3
    // and 0 characters take 5 + 2 = 7 bytes.
    for (const std::string &line : lines) size += line.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (const std::string &line : lines) {
        bytes.append(line);
        bytes.append(kLineEnd);
    }
    return bytes;
}

}  // namespace quorvel
