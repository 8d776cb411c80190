// The converter's choice of reader and its report of what the sitemap reader passed over.
#include <gtest/gtest.h>

#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel::cli {
namespace {

using test::RunHhk2Html;
using test::RunResult;

// The readers disagree on this one: the exact reader loses the first object to its fixed header and
// does not know See Also; the sitemap reader links "Colour" to the heading of "Color".
const std::string kIndex =
    "<HTML><BODY>\r\n<UL>\r\n"
    "<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"Colour\">\r\n"
    "<param name=\"See Also\" value=\"Color\">\r\n</OBJECT>\r\n"
    "<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"Color\">\r\n"
    "<param name=\"Name\" value=\"Colours\">\r\n<param name=\"Local\" value=\"c.htm\">\r\n</OBJECT>\r\n"
    "<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Merge\" "
    "value=\"more.chm::/more.hhk\">\r\n</OBJECT>\r\n"
    "</UL>\r\n</UL>\r\n";

class Hhk2HtmlReader : public testing::Test {
protected:
    void SetUp() override { index_ = folder_.Write("index.hhk", kIndex); }

    test::TempFolder folder_;
    std::string index_;
};

TEST_F(Hhk2HtmlReader, SitemapIsTheDefaultAndExactGivesTheWindowsPage) {
    const std::string sitemap = ConvertSitemapBytes(kIndex, "", index_);
    const std::string exact = ConvertIndexBytes(kIndex, "", index_);
    ASSERT_NE(sitemap, exact);
    ASSERT_NE(sitemap.find(R"(See also: <a href="#k1">Color</a>)"), std::string::npos);

    const struct {
        std::vector<std::string> options;
        const std::string &page;
    } cases[] = {
        {{}, sitemap},
        {{"--reader=sitemap"}, sitemap},
        {{"--reader", "exact"}, exact},
        {{"--reader=exact", "--reader=sitemap"}, sitemap},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(index_);
        const RunResult result = RunHhk2Html(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.page) << testing::PrintToString(c.options);
        // The exact reader finds nothing past its fixed header here, and says so.
        EXPECT_EQ(result.err,
                  &c.page == &exact ? "hhk2html: " + index_ + ": no entries found; the page is empty\n" : "");
    }
    // Standard input is read once but may be needed twice for the cross-reference.
    EXPECT_EQ(RunHhk2Html({"-"}, kIndex).out, ConvertSitemapBytes(kIndex, "", "-"));
    EXPECT_EQ(RunHhk2Html({"--reader=exact", "-"}, kIndex).out, ConvertIndexBytes(kIndex, "", "-"));
}

TEST_F(Hhk2HtmlReader, UnknownReaderIsAUsageError) {
    const RunResult result = RunHhk2Html({"--reader=html", index_});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("hhk2html: invalid reader 'html' (sitemap or exact) (Usage: hhk2html ", 0), 0u)
        << result.err;
    EXPECT_EQ(RunHhk2Html({index_, "--reader"}).status, 2);
}

TEST_F(Hhk2HtmlReader, VerboseReportsWhatWasPassedOverAndKeepsTheExitStatus) {
    const auto reportOn = [](const std::string &name) {
        return "hhk2html: " + name + ":13: Merge \"more.chm::/more.hhk\" not followed\n" +
               "hhk2html: " + name + ":16: </UL> with no list open passed over\n";
    };
    const std::string report = reportOn(index_);
    const RunResult plain = RunHhk2Html({index_});

    const RunResult verbose = RunHhk2Html({"--verbose", index_});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.err, report);
    EXPECT_EQ(verbose.out, plain.out);

    const std::string output = (folder_ / "page.htm").string();
    const RunResult toFile = RunHhk2Html({"--verbose", "-o", output, index_});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.err, report);

    EXPECT_EQ(RunHhk2Html({"--verbose", "-"}, kIndex).err, reportOn("-"));

    EXPECT_EQ(RunHhk2Html({"--verbose", "--reader=exact", index_}).err,
              "hhk2html: " + index_ + ": no entries found; the page is empty\n")
        << "the exact reader passes over nothing it could report, but tells of an empty page";
}

// What is lost or recovered is told without --verbose, on its line, and never changes the exit status;
// no byte of the index or of its name reaches the terminal raw.
TEST_F(Hhk2HtmlReader, LossIsAlwaysToldAndWarningsArePrintable) {
    const std::string name = (folder_ / "odd\n\x1b[2Jname.hhk").string();
    const std::string shown = (folder_ / "odd\\n\\x1b[2Jname.hhk").string();
    test::WriteBytes(
        name,
        "<UL>\n<!-- unfinished\n<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
        "<param name=\"Merge\" value=\"m\x1b]0;x\x07.chm\"></OBJECT>\n</UL>\n");
    const std::string lost =
        "hhk2html: " + shown + ":2: comment opened here is never closed; the rest was read as text\n";

    const RunResult plain = RunHhk2Html({name});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, lost);
    EXPECT_NE(plain.out.find("<b>A</b>"), std::string::npos) << "what followed the comment is on the page";

    const RunResult verbose = RunHhk2Html({"--verbose", name});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.err, lost + "hhk2html: " + shown + ":3: Merge \"m\\x1b]0;x\\x07.chm\" not followed\n");

    const RunResult empty = RunHhk2Html({"--reader=exact", "-"}, "<HTML>\r\n");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "hhk2html: -: no entries found; the page is empty\n");
}

}  // namespace
}  // namespace quorvel::cli
