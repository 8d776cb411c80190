// Edges of the core that ordinary indexes never reach: lines longer than the page writer's block,
// records read past the end of a cut file, odd comments, repeated attributes, Locals written before
// their Names, and the deepest nesting level.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixtures.h"
#include "index/Convert.h"
#include "index/exact/EntryTable.h"
#include "index/exact/ExactPage.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel {

// Defined beside the classifier's own tests.
void PrintTo(const EntryRow &row, std::ostream *os);

namespace {

using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;
using K = EntryKind;

constexpr std::size_t kWriterBlock = 256 * 1024;
constexpr const char *kLi = R"(<LI> <OBJECT type="text/sitemap">)";

std::string TestName(std::string name) {
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The whole page for title "T", with the rows' lines in between.
std::string Page(std::initializer_list<std::string_view> rows) {
    return CrLf({"<html>", "<body>", "", R"(<p align="center"><font size="5"><b>T</b></font></p>)"}) +
           CrLf(rows) + CrLf({"", "</body>", "</html>"});
}

std::string Nbsp(std::size_t count) {
    std::string run;
    for (std::size_t i = 0; i < count; ++i) run += "&nbsp;";
    return run;
}

// Where two long texts first differ; empty when they are equal. A failure then shows a few bytes,
// not megabytes.
std::string FirstDifference(std::string_view got, std::string_view want) {
    const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (g == got.end() && w == want.end()) return {};
    const auto at = static_cast<std::size_t>(g - got.begin());
    return "byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (want " +
           std::to_string(want.size()) + "): " + testing::PrintToString(got.substr(at, 12)) + " instead of " +
           testing::PrintToString(want.substr(at, 12));
}

std::string Repeat(std::string_view text, std::size_t times) {
    std::string run;
    for (std::size_t i = 0; i < times; ++i) run += text;
    return run;
}

// A line that fills the block exactly, one that just overflows it and ones far past it must all
// arrive whole, each with its CR LF, between the lines around them.
TEST(PageWriter, LinesAroundTheBlockSizeKeepTheirLineEnds) {
    for (std::size_t size : {kWriterBlock - 8, kWriterBlock - 2, kWriterBlock - 1, kWriterBlock,
                             kWriterBlock + 1, 3 * kWriterBlock}) {
        SCOPED_TRACE(size);
        const std::string line(size, 'x');
        const std::string_view whole = line;
        const std::string_view half = whole.substr(0, size / 2), rest = whole.substr(size / 2);
        StringSink sink;
        PageWriter writer(sink);
        writer.Line({"before"});
        writer.Line({whole});
        writer.Line({half, rest});
        writer.Line({"after"});
        writer.Flush();
        EXPECT_EQ(FirstDifference(sink.text, "before\r\n" + line + "\r\n" + line + "\r\nafter\r\n"), "");
    }
}

TEST(Convert, AKeywordLongerThanTheBlockGivesTheStagedPage) {
    const std::string keyword(kWriterBlock + 10, 'k');
    const std::string index =
        ClassicHeader() + CrLf({kLi, Name("Lost"), Name("Lost topic"), Local("lost.htm"), "</OBJECT>", kLi,
                                Name(keyword), Name("T"), Local("t.htm"), "</OBJECT>", "</UL>"});
    const EntryTable table = BuildEntryTable(ReadIndexRecordsFromBytes(index));
    const std::string staged = JoinPageLines(ComposeIndexPage(table, table.size(), "T", "x.hhk"));
    ASSERT_NE(staged.find(keyword + "</b></font></p>\r\n"), std::string::npos);
    EXPECT_EQ(FirstDifference(ConvertIndexBytes(index, "T", "x.hhk"), staged), "");
}

EntryRow Kw(std::string keyword, K kind = K::Keyword, std::string target = "") {
    return {std::move(keyword), "", std::move(target), kind};
}
EntryRow Topic(std::string title, std::string target, K kind = K::Topic) {
    return {"X", std::move(title), std::move(target), kind};
}

struct CutCase {
    const char *name;
    IndexRecordList records;
    EntryTable rows;
    friend void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }
};

// The classifier keeps its look-ahead in a ring of eight slots. When a file is cut short, the
// look-aheads past its last record must read as empty, never as the record that last used the slot.
class ClassifyCutFile : public testing::TestWithParam<CutCase> {};

TEST_P(ClassifyCutFile, ReadsPastTheEndAsEmpty) {
    EXPECT_EQ(BuildEntryTable(GetParam().records), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyCutFile,
    testing::Values(
        // The slot after the last Local last held the </OBJECT> of record 9.
        CutCase{"cut after a Local leaves the row open",
                {"<a>", "<b>", "<c>", "<d>", "<e>", "<f>", Name("A"), Name("T"), Local("a.htm"), "</OBJECT>",
                 Name("B"), Name("U"), Local("u.htm"), "</OBJECT>", Name("C"), Name("V"), Local("v.htm")},
                {Kw("A"), Topic("T", "a.htm"), Kw("B"), Topic("U", "u.htm"), Kw("C")}},
        // Four places past Q lies the slot of record 13, a </UL>; read as that, it would take Q out of
        // the nested list and make R2 a top-level topic.
        CutCase{
            "cut after a sub-keyword's topics keeps the list",
            {"<a>",      "<b>",          "<c>",      "<d>",          "<e>",       "<f>",   "<UL>", Name("S"),
             Name("S1"), Local("1.htm"), Name("S2"), Local("2.htm"), "</OBJECT>", "</UL>", kLi,    "<UL>",
             kLi,        Name("Q"),      Name("R1"), Name("R2"),     Name("R3")},
            {Kw("S", K::SubKeyword), Topic("S1", "1.htm", K::SubTopic), Topic("S2", "2.htm", K::SubTopic),
             Kw("Q", K::SubKeyword), Topic("R1", "", K::SubTopic), Topic("R2", "", K::SubTopic)}}),
    [](const testing::TestParamInfo<CutCase> &info) { return TestName(info.param.name); });

struct PageCase {
    const char *name;
    std::string index;
    std::string page;
    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }
};

class SitemapEdges : public testing::TestWithParam<PageCase> {};

// Cut at every byte too: tags within one piece and tags across pieces are read by different code.
TEST_P(SitemapEdges, GivesExactlyThePageWhereverThePiecesBreak) {
    const std::string &index = GetParam().index;
    EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk"), GetParam().page);
    for (std::size_t cut = 1; cut < index.size(); ++cut) {
        StringSink page;
        ConvertSitemap(test::CutAt(index, cut), "T", "x.hhk", page);
        ASSERT_EQ(page.text, GetParam().page) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitemapEdges,
    testing::Values(
        // No '-' follows either until the end, so a comment left open would hide the whole entry.
        PageCase{"empty comment closes at once",
                 CrLf({"<UL><!-->", "<LI><OBJECT type=text/sitemap><param name=Name value=Shown></OBJECT>",
                       "</UL>"}),
                 Page({"", R"(<p align="left"><font size ="4"><b>Shown</b></font></p>)"})},
        PageCase{"empty comment with one dash closes at once",
                 CrLf({"<UL><!--->", "<LI><OBJECT type=text/sitemap><param name=Name value=Shown></OBJECT>",
                       "</UL>"}),
                 Page({"", R"(<p align="left"><font size ="4"><b>Shown</b></font></p>)"})},
        PageCase{"the first of a repeated attribute wins",
                 CrLf({"<UL><LI><OBJECT type=\"text/sitemap\" type=\"text/other\">",
                       R"(<param name="Name" value="First" value="Second">)",
                       R"(<param name="Name" name="Local" value="Topic">)",
                       R"(<param name='Local' NAME='Name' value=t.htm VALUE=u.htm>)", "</OBJECT></UL>"}),
                 Page({"", R"(<p align="left"><font size ="4"><b>First</b></font></p>)",
                       R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t.htm">Topic</a></p>)"})},
        PageCase{
            "Local before Name, keyword and two topics",
            CrLf(
                {"<UL>",
                 R"(<LI><OBJECT type="text/sitemap"><param name="Local" value="k.htm"><param name="Name" value="K">)"
                 R"(<param name="Local" value="a.htm"><param name="Name" value="A">)"
                 R"(<param name="Local" value="b.htm"><param name="Name" value="B"></OBJECT>)",
                 "</UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b><a href="k.htm">K</a></b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="a.htm">A</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="b.htm">B</a></p>)"})},
        PageCase{
            "Local before a Keyword parameter and two topics",
            CrLf({"<UL><LI><OBJECT type=\"text/sitemap\">", R"(<param name="See Also" value="Elsewhere">)",
                  R"(<param name="Local" value="k.htm">)", R"(<param name="Keyword" value="K">)",
                  R"(<param name="Local" value="a.htm">)", R"(<param name="Name" value="A">)",
                  R"(<param name="Local" value="b.htm">)", R"(<param name="Name" value="B">)",
                  "</OBJECT></UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b><a href="k.htm">K</a></b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="a.htm">A</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="b.htm">B</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; See also: Elsewhere</p>)"})}),
    [](const testing::TestParamInfo<PageCase> &info) { return TestName(info.param.name); });

// What was passed over, with the line it was on.
class Warnings final : public WarningSink {
public:
    void Warn(std::uint64_t line, std::string_view message) override {
        text += std::to_string(line) + ": " + std::string(message) + "\n";
    }
    std::string text;
};

// The deepest level is still shown as itself; only an object past it is pulled up and reported.
TEST(SitemapReader, OnlyNestingPastTheDeepestLevelIsReported) {
    const std::string deepest = R"(<p align="left">)" + Nbsp(7 + 8 * (kDeepestLevel - 2)) + " Deep</p>";
    const struct {
        std::size_t lists;
        std::string warnings;
    } cases[] = {
        {kDeepestLevel, ""},
        {kDeepestLevel + 1, "2: lists nested deeper than 32 levels are shown at that level\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lists);
        const std::string index =
            CrLf({Repeat("<UL>", c.lists),
                  R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="Deep"></OBJECT>)",
                  Repeat("</UL>", c.lists)});
        Warnings warnings;
        EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk", &warnings), Page({deepest}));
        EXPECT_EQ(warnings.text, c.warnings);
    }
}

}  // namespace
}  // namespace quorvel
