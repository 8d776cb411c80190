/*
 * Compares complete composed pages line by line, so blank lines and spacing in the frame count as
 * much as the rows, and checks separately how those lines are joined into bytes.
 */
#include <gtest/gtest.h>

#include "index/exact/ExactPage.h"
#include "index/page/ClassicPage.h"

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

// With an empty title the heading falls back to a fixed phrase followed by the source path.
TEST(ComposeIndexPage, EmptyTableGivesOnlyTheFrame) {
    EXPECT_EQ(
        ComposeIndexPage({}, 0, "", R"(C:\x\y.hhk)"),
        (Lines{"<html>", "<body>", "",
               R"(<p align="center"><font size="5"><b>Generated HTML Index from C:\x\y.hhk</b></font></p>)",
               "", "</body>", "</html>"}));
}

TEST(ComposeIndexPage, EveryRowKindHasItsLineAndNoValueBecomesMarkup) {
    const EntryTable table = {
        {"A &amp; <B>", "", "hidden.htm", EntryKind::Keyword},
        {"X", "T1", "t1.htm?a=\"1\"&amp;b", EntryKind::Topic},
        {"", "", "none.htm", EntryKind::None},
        {"Sub", "", "", EntryKind::SubKeyword},
        {"X", "S \xe9", "s.htm#a", EntryKind::SubTopic},
        {"Not counted", "", "", EntryKind::Keyword},
    };
    // The count of 5 keeps the sixth row off the page. The row of kind None gives no line, and the
    // keyword's target hidden.htm appears nowhere. An entity already present, as in "A &amp; <B>",
    // is not escaped a second time, while bare angle brackets and quotes are.
    EXPECT_EQ(ComposeIndexPage(table, 5, "My <i>Title</i>", "ignored.hhk"),
              (Lines{
                  "<html>",
                  "<body>",
                  "",
                  R"(<p align="center"><font size="5"><b>My &lt;i&gt;Title&lt;/i&gt;</b></font></p>)",
                  "",
                  R"(<p align="left"><font size ="4"><b>A &amp; &lt;B&gt;</b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t1.htm?a=&quot;1&quot;&amp;b">T1</a></p>)",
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
    // No lines give no bytes, not a lone line end.
    EXPECT_EQ(JoinPageLines({}), "");
}

}  // namespace
}  // namespace quorvel
