/*
 * Checks, byte for byte, the HTML page and the warnings that a sitemap index is converted to. A
 * table of indexes with their expected pages drives two tests: one converts the index whole, the
 * other feeds it in pieces and must get the same page. A second table pairs indexes with the exact
 * warning text, which a sink defined here gathers in the order it is told. The single tests at the
 * end build inputs that would not fit a table, such as extreme nesting or a very long name, and
 * also read an index from disk. The title given to the converter and the one in the expected page
 * are the same "T" and must change together.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel {
namespace {

using test::CrLf;

// Joins lines with the given line end after each.
std::string Join(std::string_view end, std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes.append(line);
        // The last line gets its end too, so Join("\n", {"a", "b"}) gives "a\nb\n", and an empty
        // list gives an empty string. Cases that need input stopping in the middle of a line have
        // to spell out their bytes instead.
        bytes.append(end);
    }
    return bytes;
}

// The whole page for title "T", with the rows' lines in between.
std::string Page(std::initializer_list<std::string_view> rows) {
    // The rows bring their own blank lines: a first-level heading has "" before it in the lists
    // below, while deeper entries have none. Page({}) therefore gives the four opening lines
    // followed at once by the three closing ones, which is the page expected of an index without
    // entries.
    return CrLf({"<html>", "<body>", "", R"(<p align="center"><font size="5"><b>T</b></font></p>)"}) +
           CrLf(rows) + CrLf({"", "</body>", "</html>"});
}

// Gives the indent of deeper entries, where the literal counts would be hard to read. A keyword at
// level n, from 2 on, stands behind 7 + 8 * (n - 2) of these and its topics behind 4 more: level 2
// gives 7 and 11, level 3 gives 15 and 19, level 4 gives 23 and 27. The plain space that follows
// the run belongs to the caller's text. A count of zero gives an empty string.
std::string Nbsp(int count) {
    std::string run;
    for (int i = 0; i < count; ++i) run += "&nbsp;";
    return run;
}

// Classic authoring-tool layout: header, tab indents, one parameter per line, a nested list.
const std::initializer_list<std::string_view> kClassicLines = {
    R"(<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">)",
    "<HTML>",
    "<HEAD>",
    R"(<meta name="GENERATOR" content="Microsoft&reg; HTML Help Workshop 4.1">)",
    "<!-- Sitemap 1.0 -->",
    "</HEAD><BODY>",
    "<UL>",
    "\t<LI> <OBJECT type=\"text/sitemap\">",
    "\t\t<param name=\"Name\" value=\"First\">",
    "\t\t<param name=\"Name\" value=\"First topic\">",
    "\t\t<param name=\"Local\" value=\"first.htm\">",
    "\t\t</OBJECT>",
    "\t<LI> <OBJECT type=\"text/sitemap\">",
    "\t\t<param name=\"Name\" value=\"Second &amp; more\">",
    "\t\t<param name=\"Name\" value=\"One\">",
    "\t\t<param name=\"Local\" value=\"one.htm\">",
    "\t\t<param name=\"Name\" value=\"Two\">",
    "\t\t<param name=\"Local\" value=\"two.htm#b\">",
    "\t\t</OBJECT>",
    "\t<UL>",
    "\t\t<LI> <OBJECT type=\"text/sitemap\">",
    "\t\t\t<param name=\"Name\" value=\"Sub\">",
    "\t\t\t<param name=\"Name\" value=\"Sub topic\">",
    "\t\t\t<param name=\"Local\" value=\"sub.htm\">",
    "\t\t\t</OBJECT>",
    "\t</UL>",
    "\t<LI> <OBJECT type=\"text/sitemap\">",
    "\t\t<param name=\"Name\" value=\"Direct\">",
    "\t\t<param name=\"Local\" value=\"direct.htm\">",
    "\t\t</OBJECT>",
    "</UL>",
    "</BODY></HTML>",
};

// The first Name of an object is its keyword, and what follows decides the shape. "First" is
// followed by another Name before any Local, so the heading is plain text and the topic gets its
// own link line. "Direct" is followed by its Local at once, so the heading itself is the link.
// "Sub" sits one list deeper and loses the bold heading and the blank line: it stands behind 7
// spaces and its topic behind 11. One expected page serves three cases, since line ends in the
// index must not show in the result.
const std::string kClassicPage = Page({
    "",
    R"(<p align="left"><font size ="4"><b>First</b></font></p>)",
    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="first.htm">First topic</a></p>)",
    "",
    R"(<p align="left"><font size ="4"><b>Second &amp; more</b></font></p>)",
    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="one.htm">One</a></p>)",
    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="two.htm#b">Two</a></p>)",
    R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; Sub</p>)",
    R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="sub.htm">Sub topic</a></p>)",
    "",
    R"(<p align="left"><font size ="4"><b><a href="direct.htm">Direct</a></b></font></p>)",
});

// Mixed line ends: CR LF, LF and CR alike.
std::string MixedLineEnds() {
    std::string bytes;
    int i = 0;
    for (std::string_view line : kClassicLines) {
        bytes.append(line);
        // The first condition is finished, increment included, before the second one reads i. For
        // i = 0 the end is CR LF; for i = 1 the second test sees 2 and gives CR; for i = 2 it sees
        // 3 and gives LF; then the cycle starts again. None of the lines is empty, so a CR is
        // never directly followed by the next line's LF, which would merge the two into one line
        // end.
        bytes.append(i++ % 3 == 0 ? "\r\n" : i % 3 == 0 ? "\n" : "\r");
    }
    return bytes;
}

// One row of the page table: an index and the complete page it must give. The name is only shown
// to people, so it may hold spaces and commas; the suite is instantiated without a name generator,
// and GoogleTest then numbers the cases by position.
struct PageCase {
    const char *name;
    std::string index;
    std::string page;
    // GoogleTest finds this function through the argument's type and uses it when it prints the
    // parameter. Without it a failing case would be shown as the raw bytes of the struct.
    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }
};

// Holds no state of its own. Each TEST_P on this fixture runs once for each row of the table, so a
// new row is checked both whole and in pieces without further code.
class SitemapPage : public testing::TestWithParam<PageCase> {};

TEST_P(SitemapPage, GivesExactlyThePage) {
    EXPECT_EQ(ConvertSitemapBytes(GetParam().index, "T", "x.hhk"), GetParam().page);
}

// Where the input is cut must not matter: the resumable path and the whole-tag path agree.
TEST_P(SitemapPage, GivesTheSamePageWhereverThePiecesBreak) {
    const std::string &index = GetParam().index;
    // The cuts run from 1 to size - 1, which leaves out the two positions where one side would be
    // empty. An index of n bytes is thus converted n - 1 times, so the work grows with the square
    // of its length and the table's indexes should stay short.
    for (std::size_t cut = 1; cut < index.size(); ++cut) {
        // A new sink for every cut keeps the output of one conversion apart from the next.
        StringSink page;
        ConvertSitemap(test::CutAt(index, cut), "T", "x.hhk", page);
        // ASSERT stops at the first cut that goes wrong. With EXPECT, one mistake could repeat the
        // whole page in the log for hundreds of cuts.
        ASSERT_EQ(page.text, GetParam().page) << "cut at " << cut;
    }
    StringSink page;
    // The smallest pieces possible, so every tag, quote, entity and CR LF pair is split at each of
    // its bytes. The view points at the loop's own copy of the character, which is gone on the
    // next turn, so the converter has to copy whatever it keeps between pieces. The lambda starts
    // from the first byte each time it is called, which lets the same source be read more than
    // once.
    ConvertSitemap(FunctionSource([&](const ChunkConsumer &consume) {
                       for (char c : index) consume(std::string_view(&c, 1));
                   }),
                   "T", "x.hhk", page);
    EXPECT_EQ(page.text, GetParam().page) << "byte by byte";
}

// Some results are easy to misread. See Also ids follow the order in which names are first
// referred to: "Color" is named first and becomes k1, although the heading "Colour", k2, stands
// above it. A repeated keyword gets no second id, "Tint" leads nowhere and stays text, and a
// reference to the object's own keyword gives no line. In values shown as text a CR LF becomes two
// spaces and a tab one, while a link target loses them. An entry outside any list counts as first
// level, as "B" does after the surplus closers.
INSTANTIATE_TEST_SUITE_P(
    Dialects, SitemapPage,
    testing::Values(
        PageCase{"classic layout with CR LF", Join("\r\n", kClassicLines), kClassicPage},
        PageCase{"classic layout with LF", Join("\n", kClassicLines), kClassicPage},
        PageCase{"classic layout with mixed line ends", MixedLineEnds(), kClassicPage},
        PageCase{"lower case tags, attributes and parameter names",
                 Join("\n", {"<ul>", "<li><object type=\"Text/Sitemap\">",
                             "<Param NAME=\"name\" VALUE=\"lower\">", "<param name=\"NAME\" value=\"Title\">",
                             "<PARAM name=\"LOCAL\" value=\"l.htm\">", "</object>", "</ul>"}),
                 Page({"", R"(<p align="left"><font size ="4"><b>lower</b></font></p>)",
                       R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="l.htm">Title</a></p>)"})},
        PageCase{
            "one-line objects with Local before Name, nested, self See Also",
            Join(
                "\n",
                {R"(<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">)", "<HTML><HEAD></HEAD><BODY>",
                 R"(<OBJECT type="text/site properties">)", R"(<param name="FrameName" value="right">)",
                 "</OBJECT>", "<UL>",
                 R"(  <LI><OBJECT type="text/sitemap"><param name="Local" value="a_8h.html#x"><param name="Name" value="counter"></OBJECT>)",
                 R"(  <LI><OBJECT type="text/sitemap"><param name="Local" value="classW.html"><param name="Name" value="ns::W"></OBJECT>)",
                 "  <UL>",
                 R"~(    <LI><OBJECT type="text/sitemap"><param name="Local" value="classW.html#r"><param name="Name" value="run()"></OBJECT>)~",
                 R"~(    <LI><OBJECT type="text/sitemap"><param name="Local" value="classW.html#o"><param name="Name" value="operator&lt;(W &amp;)"></OBJECT>)~",
                 "  </UL>",
                 R"(  <LI><OBJECT type="text/sitemap"><param name="See Also" value="ns"><param name="Name" value="ns"></OBJECT>)",
                 "</UL>", "</BODY>", "</HTML>"}),
            Page(
                {"", R"(<p align="left"><font size ="4"><b><a href="a_8h.html#x">counter</a></b></font></p>)",
                 "", R"(<p align="left"><font size ="4"><b><a href="classW.html">ns::W</a></b></font></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="classW.html#r">run()</a></p>)",
                 R"~(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="classW.html#o">operator&lt;(W &amp;)</a></p>)~",
                 "", R"(<p align="left"><font size ="4"><b>ns</b></font></p>)"})},
        PageCase{
            "Keyword parameters with one and several references and self See Also",
            Join("\n", {"<UL>",
                        "<LI> <OBJECT type=\"text/sitemap\">",
                        R"(    <param name="Keyword" value="alpha">)",
                        R"(    <param name="Local" value="other.html#index-0">)",
                        "</OBJECT>",
                        "<UL> <LI> <OBJECT type=\"text/sitemap\">",
                        R"(    <param name="Keyword" value="beta">)",
                        R"(    <param name="Local" value="index.html#index-0">)",
                        "</OBJECT>",
                        "</UL><LI> <OBJECT type=\"text/sitemap\">",
                        R"(    <param name="Keyword" value="spam">)",
                        R"(    <param name="Name" value="[0] a.html#spam">)",
                        R"(    <param name="Local" value="a.html#spam">)",
                        R"(    <param name="Name" value="[1] b.html#spam">)",
                        R"(    <param name="Local" value="b.html#spam">)",
                        "</OBJECT>",
                        "<LI> <OBJECT type=\"text/sitemap\">",
                        R"(    <param name="Keyword" value="built-in function">)",
                        R"(    <param name="See Also" value="built-in function">)",
                        "</OBJECT>",
                        "<UL> <LI> <OBJECT type=\"text/sitemap\">",
                        R"~(    <param name="Keyword" value="len()">)~",
                        R"(    <param name="Local" value="f.html#len">)",
                        "</OBJECT>",
                        "</UL></UL>"}),
            Page(
                {"",
                 R"(<p align="left"><font size ="4"><b><a href="other.html#index-0">alpha</a></b></font></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="index.html#index-0">beta</a></p>)",
                 "", R"(<p align="left"><font size ="4"><b>spam</b></font></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="a.html#spam">[0] a.html#spam</a></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="b.html#spam">[1] b.html#spam</a></p>)", "",
                 R"(<p align="left"><font size ="4"><b>built-in function</b></font></p>)",
                 R"~(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="f.html#len">len()</a></p>)~"})},
        PageCase{
            "single-quoted and unquoted values, '>' inside quotes",
            Join("\n", {"<UL><LI><OBJECT type=text/sitemap>", "<param name='Name' value='a > b'>",
                        R"(<param name='Name' value='Say "hi" > go'>)",
                        R"(<param name=Local value='q.htm#"x"'>)", "<param name=Name value=Bare>",
                        "<param name=Local value=bare.htm>", R"(<param name="Name" value="it's > 1">)",
                        R"(<param name="Local" value="d.htm">)", "</OBJECT></UL>"}),
            Page(
                {"", R"(<p align="left"><font size ="4"><b>a &gt; b</b></font></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="q.htm#&quot;x&quot;">Say "hi" &gt; go</a></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="bare.htm">Bare</a></p>)",
                 R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="d.htm">it's &gt; 1</a></p>)"})},
        PageCase{
            "comments are skipped, even ones holding tags",
            Join("\r\n",
                 {"<!-- Sitemap 1.0 -->", "<UL><!-->", "<!--->", "<LI><OBJECT type=\"text/sitemap\">",
                  R"(<!-- <param name="Name" value="Hidden"> -- still inside --!>)",
                  R"(<param name="Name" value="Shown">)", "<!---- <UL> ---->",
                  R"(<param name="Name" value="T"><param name="Local" value="t.htm"></OBJECT>)", "</UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b>Shown</b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t.htm">T</a></p>)"})},
        PageCase{
            "three and four levels indent eight more each",
            Join("\n", {"<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"L1\"></OBJECT>",
                        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"L2\"></OBJECT>",
                        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"L3\">"
                        "<param name=\"Name\" value=\"T3\"><param name=\"Local\" value=\"3.htm\"></OBJECT>",
                        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"L4\">"
                        "<param name=\"Local\" value=\"4.htm\"><param name=\"Name\" value=\"T4\">"
                        "<param name=\"Local\" value=\"t4.htm\"></OBJECT>",
                        "</UL></UL></UL></UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b>L1</b></font></p>)",
                  R"(<p align="left">)" + Nbsp(7) + " L2</p>", R"(<p align="left">)" + Nbsp(15) + " L3</p>",
                  R"(<p align="left">)" + Nbsp(19) + R"( <a href="3.htm">T3</a></p>)",
                  R"(<p align="left">)" + Nbsp(23) + R"( <a href="4.htm">L4</a></p>)",
                  R"(<p align="left">)" + Nbsp(27) + R"( <a href="t4.htm">T4</a></p>)"})},
        PageCase{"stray and missing list closers",
                 Join("\n", {"</UL>", "<UL>",
                             "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\"></OBJECT>",
                             "</UL></UL>",
                             "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"B\"></OBJECT>",
                             "<UL><UL>",
                             "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"C\"></OBJECT>"}),
                 Page({"", R"(<p align="left"><font size ="4"><b>A</b></font></p>)", "",
                       R"(<p align="left"><font size ="4"><b>B</b></font></p>)",
                       R"(<p align="left">)" + Nbsp(7) + " C</p>"})},
        PageCase{"an object over several lines and values holding line ends and tabs",
                 "<UL><LI><OBJECT\r\n  type=\"text/sitemap\"><param\r\n\tname = \"Name\"\r\n  "
                 "value=\"Split\r\nkeyword\tand\nmore\""
                 "\r\n><param name=\"Local\"\nvalue=\"split\r\n\t.htm\"\n></OBJECT\n></UL>",
                 Page({"",
                       "<p align=\"left\"><font size =\"4\"><b><a "
                       "href=\"split.htm\">Split  keyword and more</a></b></font></p>"})},
        PageCase{
            "See Also links to a keyword before or after it, else stays text",
            Join("\n", {"<UL>",
                        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Colour\">"
                        "<param name=\"See Also\" value=\"Color\"></OBJECT>",
                        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Color\">"
                        "<param name=\"Local\" value=\"c.htm\"></OBJECT>",
                        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Hue\">"
                        "<param name=\"See Also\" value=\"Color\"><param name=\"See Also\" value=\"Tint\">"
                        "</OBJECT>",
                        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Color\">"
                        "<param name=\"See Also\" value=\"Colour\"></OBJECT></UL>",
                        "</UL>"}),
            Page({"", R"(<p align="left" id="k2"><font size ="4"><b>Colour</b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; See also: <a href="#k1">Color</a></p>)", "",
                  R"(<p align="left" id="k1"><font size ="4"><b><a href="c.htm">Color</a></b></font></p>)",
                  "", R"(<p align="left"><font size ="4"><b>Hue</b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; See also: <a href="#k1">Color</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; See also: Tint</p>)",
                  R"(<p align="left">)" + Nbsp(7) + " Color</p>",
                  R"(<p align="left">)" + Nbsp(11) + R"( See also: <a href="#k2">Colour</a></p>)"})},
        PageCase{
            "odd objects: merge, no keyword, topic without Local, other types, params outside",
            Join("\n",
                 {"<param name=\"Name\" value=\"Outside\">", "<UL>",
                  "<LI><OBJECT type=\"text/sitemap\"><param name=\"Merge\" value=\"x.chm::/x.hhk\"></OBJECT>",
                  "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"lost.htm\"></OBJECT>",
                  "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"\"></OBJECT>",
                  "<LI><OBJECT type=\"application/x-oleobject\"><param name=\"Name\" value=\"Ole\"></OBJECT>",
                  "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"K\">"
                  "<param name=\"Name\" value=\"No link\"><param name=\"URL\" value=\"u.htm\">",
                  "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Unclosed\">", "</UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b>K</b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; No link</p>)", "",
                  R"(<p align="left"><font size ="4"><b>Unclosed</b></font></p>)"})},
        PageCase{
            "a name with several Locals gives a line for each, in either order of Name and Local",
            Join("\n", {"<UL><LI><OBJECT type=\"text/sitemap\">", "<param name=\"Local\" value=\"k0.htm\">",
                        "<param name=\"Name\" value=\"K\"><param name=\"Name\" value=\"Extra\">",
                        "<param name=\"Local\" value=\"k1.htm\"><param name=\"Local\" value=\"k2.htm\">",
                        "</OBJECT><LI><OBJECT type=\"text/sitemap\">",
                        "<param name=\"Name\" value=\"M\"><param name=\"Local\" value=\"m0.htm\">",
                        "<param name=\"Local\" value=\"m1.htm\"><param name=\"Name\" value=\"T\">",
                        "<param name=\"Local\" value=\"t1.htm\"><param name=\"Local\" value=\"t2.htm\">",
                        "</OBJECT></UL>"}),
            Page({"", R"(<p align="left"><font size ="4"><b><a href="k0.htm">K</a></b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="k1.htm">Extra</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="k2.htm">Extra</a></p>)", "",
                  R"(<p align="left"><font size ="4"><b><a href="m0.htm">M</a></b></font></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="m1.htm">M</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t1.htm">T</a></p>)",
                  R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="t2.htm">T</a></p>)"})},
        PageCase{"nothing but text", "no tags at all < here", Page({})}));

// What was passed over, with the line it was on.
class Warnings final : public WarningSink {
public:
    void Warn(std::uint64_t line, std::string_view message) override {
        text += std::to_string(line) + ": " + std::string(message) + "\n";
    }
    std::string text;
};

// One row of the warning table. The expected warnings are the full text in the form the sink above
// writes, "\n" after each, so an unexpected extra warning fails the case too. An empty string
// means that none may be given.
struct WarningCase {
    const char *name;
    std::string index;
    std::string warnings;
    friend void PrintTo(const WarningCase &c, std::ostream *os) { *os << c.name; }
};

class SitemapWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(SitemapWarnings, ReportPassedOverParts) {
    Warnings warnings;
    // Only this conversion gets a sink; the one it is compared with below gets none. The page is
    // therefore checked against the converter's own result, not against a literal page.
    const std::string page = ConvertSitemapBytes(GetParam().index, "T", "x.hhk", &warnings);
    EXPECT_EQ(warnings.text, GetParam().warnings);
    EXPECT_EQ(page, ConvertSitemapBytes(GetParam().index, "T", "x.hhk"))
        << "warnings change nothing on the page";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitemapWarnings,
    testing::Values(
        WarningCase{"a clean index gives none", Join("\r\n", kClassicLines), ""},
        WarningCase{
            "line numbers count CR LF, LF and CR alike",
            "<UL>\r\n\n\r<LI><OBJECT type=\"text/sitemap\">\r\n<param name=\"Merge\" value=\"a.chm::/a.hhk\">"
            "</OBJECT>\r</UL>\n</UL>\n",
            "5: Merge \"a.chm::/a.hhk\" not followed\n7: </UL> with no list open passed over\n"
            "0: no entries found; the page is empty\n"},
        WarningCase{
            "objects with nothing usable, second Keyword, other types",
            Join("\n",
                 {"<UL>", "<OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"a.htm\"></OBJECT>",
                  "<OBJECT type=\"text/sitemap\"></OBJECT>",
                  "<OBJECT type=\"text/sitemap\"><param name=\"Keyword\" value=\"K\">",
                  "<param name=\"Local\" value=\"1.htm\"><param name=\"Local\" value=\"2.htm\">",
                  "<param name=\"Keyword\" value=\"K2\"></OBJECT>",
                  "<OBJECT type=\"text/site properties\"></OBJECT><OBJECT></OBJECT>",
                  "<param name=\"Name\" value=\"Stray\">", "</UL>"}),
            "2: object with no keyword passed over\n3: object with no keyword passed over\n"
            "6: second Keyword \"K2\" passed over\n"
            "7: object with no type passed over\n8: parameter outside an object passed over\n"},
        WarningCase{"lists left open are counted at the last line", "<UL>\n<UL>\n<UL></UL>\n\n",
                    "4: 2 lists were still open at the end of the input\n"
                    "0: no entries found; the page is empty\n"}));

// Two separate limits are at work: the level that is shown stops at kDeepestLevel, while the count
// of open lists goes on, since the warning must still name all 200000.
TEST(SitemapReader, DeepNestingNeitherOverflowsNorWidensThePageWithoutBound) {
    std::string index;
    for (int i = 0; i < 200000; ++i) index += "<UL>";
    index += R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="Deep"></OBJECT>)";
    Warnings warnings;
    const std::string page = ConvertSitemapBytes(index, "T", "x.hhk", &warnings);
    // The same formula as for the other indents, taken at the deepest level shown: with 32 levels
    // it gives 7 + 8 * 30 = 247 spaces. Without the cap, the 200000 lists would ask for about 1.6
    // million.
    const std::size_t deepest = 7 + 8 * (kDeepestLevel - 2);
    EXPECT_EQ(page, Page({R"(<p align="left">)" + Nbsp(static_cast<int>(deepest)) + " Deep</p>"}));
    // The depth warning appears once, however many lists go past the limit. The 32 is written out
    // here while the indent above uses the constant, so a new value for kDeepestLevel means
    // changing this text as well.
    EXPECT_EQ(warnings.text,
              "1: lists nested deeper than 32 levels are shown at that level\n"
              "1: 200000 lists were still open at the end of the input\n");
}

// A topic name with several links is normally repeated for each of them, as "Extra" is in the
// table above. For a name of 2000 bytes that would multiply the size of the page, so only the
// first link carries the name and the later ones show their own target, "1.htm" and "2.htm".
TEST(SitemapReader, ALongNameIsNotRepeatedForEachOfItsLinks) {
    const std::string name(2000, 'n');
    // The values are unquoted, which works because they hold neither spaces nor '>'. The object is
    // never closed and stands in no list, yet it is still expected as a first-level entry.
    std::string index =
        "<OBJECT type=text/sitemap><param name=Name value=K><param name=Name value=" + name + ">";
    for (int i = 0; i < 3; ++i) index += "<param name=Local value=" + std::to_string(i) + ".htm>";
    EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk"),
              Page({"", R"(<p align="left"><font size ="4"><b>K</b></font></p>)",
                    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="0.htm">)" + name + "</a></p>",
                    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="1.htm">1.htm</a></p>)",
                    R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="2.htm">2.htm</a></p>)"}));
}

TEST(SitemapConvert, ReadsAFileAgainOnlyToResolveCrossReferences) {
    const test::TempFolder folder;
    const std::filesystem::path path = folder / "index.hhk";
    // "A" refers to "B" before "B" has been given, so the link cannot be settled by what has been
    // read up to that point.
    const std::string index =
        Join("\n", {"<UL>",
                    "<OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
                    "<param name=\"See Also\" value=\"B\"></OBJECT>",
                    "<OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"B\"></OBJECT>", "</UL>"});
    test::WriteBytes(path, index);
    StringSink page;
    ConvertSitemap(FileSource(path.string()), "T", "x.hhk", page);
    // Removing the file before the comparison shows that the finished page no longer depends on
    // it. The path is used again below as one that does not exist. This overload of remove throws
    // on failure, so a file that cannot be deleted, as may happen on Windows while it is still
    // open, fails the test here.
    std::filesystem::remove(path);
    EXPECT_EQ(page.text, ConvertSitemapBytes(index, "T", "x.hhk"));
    // "B" is the first name referred to and so gets k1, on its own heading. Comparing with the
    // conversion from memory alone would not notice if both had lost the id.
    EXPECT_NE(page.text.find(R"(<p align="left" id="k1"><font size ="4"><b>B</b>)"), std::string::npos);

    StringSink none;
    // The source is built inside the checked statement, so the test holds whether the missing file
    // is noticed when the source is made or when it is first read.
    EXPECT_THROW(ConvertSitemap(FileSource(path.string()), "T", "x.hhk", none), IndexReadError);
}

}  // namespace
}  // namespace quorvel
