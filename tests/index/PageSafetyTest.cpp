// No value of an index, no title and no index path can become markup or a script link on the page,
// whichever reader made it.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "index/Convert.h"
#include "index/page/PagePiece.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapPage.h"
#include "index/text/ScriptScheme.h"

namespace quorvel {
namespace {

using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;

// gtest takes only letters, digits and underscores in the name of a parameterised test, so "mail
// link" becomes mail_link. Case names that differ only in punctuation would end up equal, and
// gtest refuses duplicates. The cast matters because isalnum is undefined for negative char
// values.
std::string TestName(std::string name) {
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// A classic file both readers read alike: the exact reader's six unclassified records are filler, then
// one keyword with one topic.
std::string OneTopic(std::string_view keyword, std::string_view title, std::string_view target) {
    // The values go in raw, with nothing escaped, so the readers meet the hostile bytes just as a
    // case spells them. Order carries meaning here: the first Name of the object is the keyword,
    // the second the topic's title.
    return ClassicHeader() + CrLf({"<!-- 1 -->", "<!-- 2 -->", "<!-- 3 -->", "<!-- 4 -->", "<!-- 5 -->",
                                   "<!-- 6 -->", R"(<LI> <OBJECT type="text/sitemap">)", Name(keyword),
                                   Name(title), Local(target), "</OBJECT>", "</UL>"});
}

// Builds the whole expected page, not a fragment, so a stray byte anywhere makes the comparison
// fail. Title and rows are pasted in as they are; callers must pass them already escaped.
std::string Page(std::string_view title, std::initializer_list<std::string_view> rows) {
    return CrLf({"<html>", "<body>", "",
                 std::string(R"(<p align="center"><font size="5"><b>)") + std::string(title) +
                     "</b></font></p>"}) +
           CrLf(rows) + CrLf({"", "</body>", "</html>"});
}

// The text must already be in its escaped form. The blank in "size =" is part of the expected
// bytes, since pages are compared byte for byte.
std::string KeywordLine(std::string_view text) {
    return R"(<p align="left"><font size ="4"><b>)" + std::string(text) + "</b></font></p>";
}
// An empty href gives <a href="">, the form a refused target takes: the link loses its destination
// but its title is still shown.
std::string TopicLine(std::string_view href, std::string_view text) {
    return R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href=")" + std::string(href) + R"(">)" +
           std::string(text) + "</a></p>";
}

// A case whose href is empty expects the target to be dropped. PrintTo lets gtest name the case in
// its output instead of dumping the members with their control bytes.
struct HostileCase {
    const char *name;
    std::string keyword, title, target;          // as written in the index
    std::string shownKeyword, shownTitle, href;  // as the page must hold them
    friend void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }
};

// The parameterised tests run as Cases/HostileValues, so the plain TESTs further down can share
// the suite name without mixing fixtures.
class HostileValues : public testing::TestWithParam<HostileCase> {};

// Both readers are held to one expected page, so a difference between them fails as surely as
// unescaped markup does. The empty first row stands for the blank line the page has before a
// keyword.
TEST_P(HostileValues, BothReadersWriteThemAsText) {
    const HostileCase &c = GetParam();
    const std::string index = OneTopic(c.keyword, c.title, c.target);
    const std::string page = Page("T", {"", KeywordLine(c.shownKeyword), TopicLine(c.href, c.shownTitle)});
    EXPECT_EQ(ConvertIndexBytes(index, "T", "x.hhk"), page) << "exact reader";
    EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk"), page) << "sitemap reader";
}

// Three outcomes are covered: angle brackets become references, an & stays untouched so that
// references already in the index are not escaped twice, and a script target leaves an empty href.
// References are resolved before the scheme is judged: in "&#x6A&#x61;vascript:" the first one
// ends at the next &, giving j, then a, hence javascript.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileValues,
    testing::Values(
        HostileCase{"script element", "<script>alert(1)</script>", "t", "t.htm",
                    "&lt;script&gt;alert(1)&lt;/script&gt;", "t", "t.htm"},
        HostileCase{"event attributes", "<img src=x onerror=alert(1)>", "<svg onload=alert(1)>", "t.htm",
                    "&lt;img src=x onerror=alert(1)&gt;", "&lt;svg onload=alert(1)&gt;", "t.htm"},
        HostileCase{"template argument and stray comment", "List<T>", "<!-- start", "t.htm", "List&lt;T&gt;",
                    "&lt;!-- start", "t.htm"},
        HostileCase{"character references keep their meaning", "A &amp; B &lt;c&gt; &#60;", "x &quot;y&quot;",
                    "a.htm?x=1&amp;y=&#60;", "A &amp; B &lt;c&gt; &#60;", "x &quot;y&quot;",
                    "a.htm?x=1&amp;y=&#60;"},
        HostileCase{"angle brackets in a target", "k", "t", "a.htm?<b>", "k", "t", "a.htm?&lt;b&gt;"},
        HostileCase{"javascript in any case", "k", "t", "JavaScript:alert(1)", "k", "t", ""},
        HostileCase{"vbscript and data", "k", "vb", "vbscript:msgbox(1)", "k", "vb", ""},
        HostileCase{"data URL holding markup", "k", "t", "data:text/html,<script>alert(1)</script>", "k", "t",
                    ""},
        HostileCase{"decimal reference", "k", "t", "&#106;avascript:alert(1)", "k", "t", ""},
        HostileCase{"hex reference without semicolon", "k", "t", "&#x6A&#x61;vascript:alert(1)", "k", "t",
                    ""},
        HostileCase{"tab reference inside the scheme", "k", "t", "java&Tab;script:alert(1)", "k", "t", ""},
        HostileCase{"colon reference", "k", "t", "javascript&colon;alert(1)", "k", "t", ""},
        HostileCase{"tab inside the scheme", "k", "t", "java\tscript:alert(1)", "k", "t", ""},
        HostileCase{"leading blanks and controls", "k", "t", " \x01 javascript:alert(1)", "k", "t", ""},
        HostileCase{"ordinary targets that only look alike", "k", "t", "javascript.htm#data:x", "k", "t",
                    "javascript.htm#data:x"},
        HostileCase{"mail link", "k", "t", "mailto:help@example.org", "k", "t", "mailto:help@example.org"},
        // Read as ISO-2022-JP, ESC $ B would take the page's own quote and brackets as Japanese and
        // ESC ( B is read as nothing: each value that may end outside ASCII is followed by ESC ( B.
        HostileCase{"ISO-2022-JP shift left open in every value", "k\x1B$B", "t\x1B$B", "t.htm\x1B$B",
                    "k\x1B$B\x1B(B", "t\x1B$B\x1B(B", "t.htm\x1B$B\x1B(B"},
        HostileCase{"ISO-2022-JP text back in ASCII is kept as it is", "\x1B$B%-!!\x1B(B", "\x1B$BJ8\x1B(J",
                    "t.htm", "\x1B$B%-!!\x1B(B", "\x1B$BJ8\x1B(J", "t.htm"},
        HostileCase{"a switch to ASCII inside the scheme", "k", "t", "java\x1B(Bscript:alert(1)", "k", "t",
                    ""}),
    [](const testing::TestParamInfo<HostileCase> &info) { return TestName(info.param.name); });

// An empty title makes the page fall back to "Generated HTML Index from " and the index path, so
// the path reaches the markup too and needs the same escaping. A given title follows the rule for
// values: its tags are escaped, its &amp; stays single.
TEST(HostileValues, TitleAndPathAreTextInBothReaders) {
    const std::string index = OneTopic("k", "t", "t.htm");
    const std::string rows[] = {"", KeywordLine("k"), TopicLine("t.htm", "t")};
    const auto page = [&](std::string_view title) { return Page(title, {rows[0], rows[1], rows[2]}); };
    const std::string path = "<img src=x onerror=alert(1)>.hhk";
    const std::string byPath = page("Generated HTML Index from &lt;img src=x onerror=alert(1)&gt;.hhk");
    EXPECT_EQ(ConvertIndexBytes(index, "", path), byPath);
    EXPECT_EQ(ConvertSitemapBytes(index, "", path), byPath);
    const std::string titled = page("&lt;b&gt;Help&lt;/b&gt; &amp; more");
    EXPECT_EQ(ConvertIndexBytes(index, "<b>Help</b> &amp; more", "x.hhk"), titled);
    EXPECT_EQ(ConvertSitemapBytes(index, "<b>Help</b> &amp; more", "x.hhk"), titled);
}

// Each reader's own way of letting a quote into a value.
TEST(HostileValues, AQuoteNeverEndsTheHref) {
    // The exact reader takes the value by position, quotes and all; a Name with two trailing spaces
    // keeps its closing quote and bracket.
    const std::string exact =
        ClassicHeader() +
        CrLf({"1", "2", "3", "4", "5", "6", R"(<LI> <OBJECT type="text/sitemap">)", Name("K") + "  ",
              Name("T"), R"~(<param name="Local" value="a.htm" onmouseover="alert(1)">)~", "</OBJECT>"});
    // With the two extra blanks at the end of the line, K"> is left as the keyword. In text only
    // the bracket is escaped and the quote stays; inside the href each quote must become &quot;,
    // or onmouseover would turn into an attribute of its own.
    EXPECT_EQ(
        ConvertIndexBytes(exact, "T", "x.hhk"),
        Page("T", {"", KeywordLine("K\"&gt;"), TopicLine("a.htm&quot; onmouseover=&quot;alert(1)", "T")}));

    // Here the quote gets in lawfully: a value delimited by single quotes may hold double ones.
    const std::string sitemap =
        "<OBJECT type=text/sitemap><param name=Name value=K><param name=Name value=T>"
        "<param name=Local value='a.htm\" onmouseover=\"alert(1)'></OBJECT>";
    EXPECT_EQ(ConvertSitemapBytes(sitemap, "T", "x.hhk"),
              Page("T", {"", KeywordLine("K"), TopicLine("a.htm&quot; onmouseover=&quot;alert(1)", "T")}));
}

// Blanks and controls in front of the scheme are skipped, and tabs and line breaks inside it too,
// but a space inside it is not: "java script:x" is no script. "&#106avascript:x" is one, because
// the decimal digits stop at the a and 106 is j. ESC ( J vanishes like ESC ( B, while after ESC $
// B the letters no longer count as ASCII. The NUL case passes its length, 13, because a plain
// literal would end at the NUL.
TEST(IsScriptTarget, ReadsTheTargetAsABrowserWould) {
    const struct {
        std::string_view target;
        bool script;
    } cases[] = {
        {"javascript:x", true},
        {"JAVASCRIPT:x", true},
        {"vbScript:x", true},
        {"data:,x", true},
        {"\t\n javascript:x", true},
        {std::string_view("\0javascript:x", 13), true},
        {"java\nscr\tipt:x", true},
        {"&#0000106;avascript:x", true},
        {"&#106avascript:x", true},
        {"&#X6a;avascript:x", true},
        {"&#9;javascript:x", true},
        {"&NewLine;javascript&colon;x", true},
        {"j&#x61;v&#97;script:x", true},
        {"javascript", false},
        {"javascripts:x", false},
        {"", false},
        {"page.htm", false},
        {"http://example.org/javascript:x", false},
        {"./javascript:x", false},
        {"&amp;javascript:x", false},
        {"&#x10FFFF;javascript:x", false},
        {"java script:x", false},
        {"&tab;javascript:x", false},  // names are case-sensitive: no reference, so no scheme
        {"java\x1B(Jscript:x", true},
        {"java\x1B$Bscript:x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsScriptTarget(c.target), c.script) << testing::PrintToString(c.target);
}

// The scan reads many bytes at a time; every length and every place of a special byte must give what
// a byte-by-byte writer gives, and ESC must be noticed wherever it stands.
TEST(PageText, EscapesLikeAByteByByteWriter) {
    // The reference to compare with: one byte at a time, & left alone, and a quote escaped only
    // inside an attribute.
    const auto plainly = [](std::string_view value, bool inAttribute) {
        std::string out;
        for (char c : value) {
            out += c == '<'                    ? "&lt;"
                   : c == '>'                  ? "&gt;"
                   : (c == '"' && inAttribute) ? "&quot;"
                                               : std::string(1, c);
        }
        return out;
    };
    for (bool inAttribute : {false, true}) {
        for (std::size_t size = 0; size <= 40; ++size) {
            // When at equals size, no special byte is placed, so plain values of every length are
            // tried as well.
            for (std::size_t at = 0; at <= size; ++at) {
                for (char special : {'<', '>', '"', '&', '\x1B'}) {
                    std::string value(size, 'a');
                    if (at < size) value[at] = special;
                    // A second special byte close behind the first checks that the scan resumes at
                    // the right place after an escape.
                    if (size > 3 && at + 3 < size) value[at + 3] = '>';
                    // Room for the worst case: a quote grows to the six bytes of &quot;, so 40
                    // bytes need at most 240. The pointer returned marks the end of the output,
                    // and the resize cuts the rest away.
                    std::string written(6 * size, '\0');
                    // Starts false for each value, so that a flag set for an earlier one cannot
                    // hide an ESC that was missed.
                    bool holdsEscape = false;
                    written.resize(static_cast<std::size_t>(
                        WriteEscaped(value, inAttribute, written.data(), holdsEscape) - written.data()));
                    ASSERT_EQ(written, plainly(value, inAttribute)) << size << " " << at << " " << special;
                    ASSERT_EQ(holdsEscape, value.find('\x1B') != std::string::npos) << size << " " << at;
                }
            }
        }
    }
}

// The keyword grows from 300,000 bytes to 900,000 as each three-byte <a> becomes nine. The long
// target must be recognised by its beginning and dropped whole, leaving the href empty.
TEST(PageText, LongValuesAreEscapedWholeAcrossTheWriterBlock) {
    // Longer than the page writer's block, with references across every slice boundary.
    std::string keyword;
    for (int i = 0; i < 100000; ++i) keyword += "<a>";
    std::string shown;
    for (int i = 0; i < 100000; ++i) shown += "&lt;a&gt;";
    const std::string index = OneTopic(keyword, "t", "javascript:" + std::string(300000, 'x'));
    const std::string page = Page("T", {"", KeywordLine(shown), TopicLine("", "t")});
    EXPECT_EQ(ConvertIndexBytes(index, "T", "x.hhk"), page);
    EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk"), page);
}

// The byte 9B is escaped when it stands alone or forms the control character C2 9B, but kept as
// the tail of the ordinary character E2 80 9B. The limit counts bytes: 79 letters and a two-byte é
// make 81, so the é goes entirely, while exactly 80 stay uncut. The ellipsis comes on top of the
// limit. Literals are split after \x9b because a following digit would be read as part of the hex
// escape.
TEST(Printable, EscapesControlsAndCutsLongText) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string shown;
    } cases[] = {
        {"plain C:\\x\\y.hhk", 80, "plain C:\\x\\y.hhk"},
        {"a\nb\rc\td", 80, "a\\nb\\rc\\td"},
        {"\x1b[31mred\x7f", 80, "\\x1b[31mred\\x7f"},
        {std::string("nul\0", 4), 80, "nul\\x00"},
        {"caf\xc3\xa9 \xc2\x9b"
         "1m",
         80,
         "caf\xc3\xa9 \\xc2\\x9b"
         "1m"},
        {"8-bit CSI \x9b"
         "2J, but \xe2\x80\x9b and Windows-1252 caf\xe9 stay",
         80,
         "8-bit CSI \\x9b"
         "2J, but \xe2\x80\x9b and Windows-1252 caf\xe9 stay"},
        {std::string(100, 'a'), 80, std::string(80, 'a') + "\xe2\x80\xa6"},
        {std::string(79, 'a') + "\xc3\xa9", 80, std::string(79, 'a') + "\xe2\x80\xa6"},  // no half character
        {std::string(80, 'a'), 80, std::string(80, 'a')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Printable(c.text, c.limit), c.shown) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace quorvel
