// The sitemap reader loses nothing in silence: markup left open at the end is read again as text with
// a warning on its line, objects of any size are read in bounded memory, and what it reports of the
// index is safe to print.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "index/Convert.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel {
namespace {

// googletest accepts only letters, digits and underscores in a parameterized test name, so the
// other characters become underscores: "quote never closed: it" turns into
// "quote_never_closed__it". Names within a suite must also be unique, so two cases may not differ
// in punctuation alone. The cast to unsigned char is needed because std::isalnum is undefined for
// a negative char.
std::string TestName(std::string name) {
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

using test::CrLf;

// The rows go between a fixed head, whose title is "T", and a fixed tail, so the conversion under
// test must be given "T" as its title. Rows are taken as they are, which is why callers pass the
// empty row before each keyword themselves.
std::string Page(std::initializer_list<std::string_view> rows) {
    return CrLf({"<html>", "<body>", "", R"(<p align="center"><font size="5"><b>T</b></font></p>)"}) +
           CrLf(rows) + CrLf({"", "</body>", "</html>"});
}

// The text goes in without escaping, so callers give it exactly as the page should show it. The
// space in "size =" belongs to the expected bytes, since pages are compared as whole strings.
std::string Keyword(std::string_view text) {
    return R"(<p align="left"><font size ="4"><b>)" + std::string(text) + "</b></font></p>";
}
std::string Topic(std::string_view href, std::string_view text) {
    return R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href=")" + std::string(href) + R"(">)" +
           std::string(text) + "</a></p>";
}
// The entry holds no line break, so each call adds nothing to the line numbers the cases expect.
// The name is not escaped either: a double quote in it would end the value early.
std::string Object(std::string_view name) {
    return R"(<LI><OBJECT type="text/sitemap"><param name="Name" value=")" + std::string(name) +
           R"("></OBJECT>)";
}

// Gathers every warning into one string, one per line as "3: message", so a single comparison
// checks the wording, line, order and number of warnings.
class Warnings final : public WarningSink {
public:
    // Passed-over messages are wanted by default, so a test that expects an empty text also proves
    // that none of those were given.
    explicit Warnings(bool passedOver = true) : passedOver_(passedOver) {}
    void Warn(std::uint64_t line, std::string_view message) override {
        text += std::to_string(line) + ": " + std::string(message) + "\n";
    }
    bool WantsPassedOver() const override { return passedOver_; }
    std::string text;

private:
    bool passedOver_;
};

struct RecoveryCase {
    const char *name;
    std::string index;
    std::string page;
    // The complete expected text in order, each message with its newline; empty means the reader
    // must stay silent.
    std::string warnings;
    // googletest finds this by argument-dependent lookup and prints the case name on failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const RecoveryCase &c, std::ostream *os) { *os << c.name; }
};

class Recovery : public testing::TestWithParam<RecoveryCase> {};

// The warnings are told without --verbose too, and the page is the same wherever the input is cut.
TEST_P(Recovery, ReadsOnAfterWhatIsLeftOpenAndSaysWhere) {
    const RecoveryCase &c = GetParam();
    for (bool verbose : {false, true}) {
        Warnings warnings(verbose);
        EXPECT_EQ(ConvertSitemapBytes(c.index, "T", "x.hhk", &warnings), c.page);
        EXPECT_EQ(warnings.text, c.warnings) << (verbose ? "verbose" : "plain");
    }
    // Both pieces hold at least one byte, and an empty index skips the loop. Trying each position
    // puts the cut inside markers such as "<!--" and inside quoted values as well as between tags.
    for (std::size_t cut = 1; cut < c.index.size(); ++cut) {
        StringSink page;
        // A fresh sink and collector for each cut keep output of one round from leaking into the
        // next.
        Warnings warnings(false);
        ConvertSitemap(test::CutAt(c.index, cut), "T", "x.hhk", page, &warnings);
        // ASSERT stops at the first cut that differs, where EXPECT would repeat the failure for
        // the remaining positions.
        ASSERT_EQ(page.text, c.page) << "cut at " << cut;
        ASSERT_EQ(warnings.text, c.warnings) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Recovery,
    testing::Values(
        RecoveryCase{"comment never closed, at the start", CrLf({"<!-- start", "<UL>", Object("A"), "</UL>"}),
                     Page({"", Keyword("A")}),
                     "1: comment opened here is never closed; the rest was read as text\n"},
        RecoveryCase{"comment never closed, in the middle",
                     CrLf({"<UL>", Object("A"), "<!-- oops -- >", Object("B"), "</UL>"}),
                     Page({"", Keyword("A"), "", Keyword("B")}),
                     "3: comment opened here is never closed; the rest was read as text\n"},
        RecoveryCase{"quote never closed: it is read as a character of the value",
                     "<UL>\n<LI><OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"A>\n</OBJECT>\n"
                     "<LI><OBJECT type='text/sitemap'><param name=Name value='B'></OBJECT>\n</UL>\n",
                     Page({"", Keyword("\"A"), "", Keyword("B")}),
                     "3: quoted value opened here is never closed; the rest was read as text\n"},
        RecoveryCase{
            "single quote never closed, on a later line of its tag",
            "<UL>\n<LI><OBJECT type=\"text/sitemap\"><param name=Local value=a.htm><param\nname=Name "
            "value='it>\n<LI><OBJECT type=text/sitemap><param name=Name value=\"B\"></OBJECT></UL>",
            Page({"", R"(<p align="left"><font size ="4"><b><a href="a.htm">'it</a></b></font></p>)", "",
                  Keyword("B")}),
            "3: quoted value opened here is never closed; the rest was read as text\n"},
        RecoveryCase{
            "tag never closed at the end of a cut file",
            CrLf({"<UL>", R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="A">)", "</UL>"}) +
                "</OBJECT",
            Page({"", Keyword("A")}), "4: tag opened here is never closed; the rest was read as text\n"},
        RecoveryCase{"declaration never closed", Object("A") + "\n<!DOCTYPE html", Page({"", Keyword("A")}),
                     "2: declaration opened here is never closed; the rest was read as text\n"},
        RecoveryCase{"one recovery opens the way to the next",
                     CrLf({"<UL>", "<!-- one", Object("A"), "<!-- two", Object("B"), "</UL>"}),
                     Page({"", Keyword("A"), "", Keyword("B")}),
                     "2: comment opened here is never closed; the rest was read as text\n"
                     "4: comment opened here is never closed; the rest was read as text\n"},
        RecoveryCase{"a bounded number of recoveries, then the rest is passed over",
                     Object("A") + "\n" + Object("B") + "\n<a<a<a<a<a<a<a<a<a<a<a",
                     Page({"", Keyword("A"), "", Keyword("B")}),
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was read as text\n"
                     "3: tag opened here is never closed; the rest was passed over\n"},
        RecoveryCase{"an index with no entries says so", "<HTML><BODY>no index here</BODY></HTML>", Page({}),
                     "0: no entries found; the page is empty\n"},
        RecoveryCase{"an empty input is no index to warn about", "", Page({}), ""},
        // "<!-->" and "<!--->" are whole comments: nothing is left open, so nothing is said.
        RecoveryCase{"shortest empty comment at the start", "<!-->" + Object("A"), Page({"", Keyword("A")}),
                     ""},
        RecoveryCase{"empty comment of one dash at the start", "<!--->" + Object("A"),
                     Page({"", Keyword("A")}), ""}),
    [](const testing::TestParamInfo<RecoveryCase> &info) { return TestName(info.param.name); });

TEST(SitemapWarnings, IndexTextInMessagesIsEscapedAndCut) {
    // Longer than the 80 characters a message shows, so the expected text is 80 letters followed
    // by an ellipsis, written below as its three UTF-8 bytes.
    const std::string longValue(100, 'v');
    const std::string index =
        "<UL><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"K\">"
        "<param name=\"Merge\" value=\"a\x1b[2J\x07\">"
        "<param name=\"Merge\" value=\"" +
        longValue +
        "\"></OBJECT>"
        "<OBJECT type=\"x\n\ty\"></OBJECT></UL>";
    Warnings warnings;
    ConvertSitemapBytes(index, "T", "x.hhk", &warnings);
    EXPECT_EQ(warnings.text,
              "1: Merge \"a\\x1b[2J\\x07\" not followed\n"
              "1: Merge \"" +
                  std::string(80, 'v') +
                  "\xe2\x80\xa6\" not followed\n"
                  "1: object of type \"x\\n\\ty\" passed over\n");
}

// An object with far more parameters than one part holds gives the page it would give whole: the
// keyword once, then every topic in order.
TEST(SitemapReader, AnObjectOfAnySizeGivesEveryTopicOnce) {
    for (const bool localFirst : {false, true}) {
        // This counts topics, not parameters: each adds a Name and a Local, so the object carries
        // more than six times kPartParams parameters.
        const std::size_t count = 3 * SitemapReader::kPartParams + 7;
        std::string index = "<OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"K\">";
        std::string expected;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const std::string local = "<param name=\"Local\" value=\"" + n + ".htm\">";
            const std::string name = "<param name=\"Name\" value=\"T" + n + "\">";
            // Both orders within a pair must give the same topic, so the expected rows below do
            // not depend on localFirst.
            index += localFirst ? local + name : name + local;
            expected += Topic(n + ".htm", "T" + n) + "\r\n";
        }
        index += "</OBJECT>";
        // Starts from a page with just the empty row, then inserts the keyword and topics in front
        // of the tail, whose length is measured with the same CrLf call that Page uses.
        std::string page = Page({""});
        page.insert(page.size() - CrLf({"", "</body>", "</html>"}).size(), Keyword("K") + "\r\n" + expected);
        // The first '>' ends the OBJECT tag, so the extra Local lands ahead of the keyword's Name
        // and the object reads k.htm, K, 0.htm, T0 and so on.
        if (localFirst) {
            // The keyword comes after the first Local here, which is its own link.
            index.insert(index.find('>') + 1, "<param name=\"Local\" value=\"k.htm\">");
            // The keyword row alone changes into a link; the topic rows use other markup and stay
            // as built.
            page.replace(page.find(Keyword("K")), Keyword("K").size(),
                         R"(<p align="left"><font size ="4"><b><a href="k.htm">K</a></b></font></p>)");
        }
        Warnings warnings;
        EXPECT_EQ(ConvertSitemapBytes(index, "T", "x.hhk", &warnings), page)
            << (localFirst ? "Local first" : "Name first");
        // Splitting a large object into parts must not show in the warnings, even with passed-over
        // messages wanted.
        EXPECT_EQ(warnings.text, "");
    }
}

}  // namespace
}  // namespace quorvel
