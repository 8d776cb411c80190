#include "IndexPage.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

TEST(ComposeIndexPage, EmptyTableGivesOnlyTheFrame) {
    EXPECT_EQ(ComposeIndexPage({}, 0, "", R"(C:\x\y.hhk)"),
              (Lines{"<html>", "<body>", "",
                     R"(<p align="center"><font size="5"><b>Generated HTML Index from C:\x\y.hhk</b></font></p>)", "",
                     "</body>", "</html>"}));
}

TEST(ComposeIndexPage, EveryRowKindHasItsLineAndValuesStayUnescaped) {
    const EntryTable table = {
        {"A & <B>", "", "hidden.htm", EntryKind::Keyword},
        {"X", "T1", "t1.htm", EntryKind::Topic},
        {"", "", "none.htm", EntryKind::None},
        {"Sub", "", "", EntryKind::SubKeyword},
        {"X", "S \xe9", "s.htm#a", EntryKind::SubTopic},
        {"Not counted", "", "", EntryKind::Keyword},
    };
    EXPECT_EQ(ComposeIndexPage(table, 5, "My <i>Title</i>", "ignored.hhk"),
              (Lines{
                  "<html>",
                  "<body>",
                  "",
                  R"(<p align="center"><font size="5"><b>My <i>Title</i></b></font></p>)",
                  "",
                  R"(<p align="left"><font size ="4"><b>A & <B></b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t1.htm">T1</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; Sub</p>)",
                  "<p align=\"left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
                  "<a href=\"s.htm#a\">S \xe9</a></p>",
                  "",
                  "</body>",
                  "</html>",
              }));
}

TEST(JoinPageLines, EndsEveryLineWithCrLf) {
    EXPECT_EQ(JoinPageLines({"<html>", "", "</html>"}), "<html>\r\n\r\n</html>\r\n");
    EXPECT_EQ(JoinPageLines({}), "");
}

}  // namespace
}  // namespace quorvel
