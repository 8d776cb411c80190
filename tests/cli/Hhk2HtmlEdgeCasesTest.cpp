// The converter's title with the exact reader, and a standard output that cannot take the page.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "Fixtures.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "cli/Hhk2Html.h"
#include "index/Convert.h"

namespace quorvel::cli {
namespace {

using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;

const std::string kIndex =
    ClassicHeader() + CrLf({"<LI> <OBJECT type=\"text/sitemap\">", Name("Skipped"), Name("T"), Local("t.htm"),
                            "</OBJECT>", "<LI> <OBJECT type=\"text/sitemap\">", Name("Kept"), Name("Topic"),
                            Local("k.htm"), "</OBJECT>", "</UL>"});

// A device that takes capacity bytes and then refuses more, like a full disk or a closed pipe.
class FullDevice final : public std::streambuf {
public:
    explicit FullDevice(std::size_t capacity) : capacity_(capacity) {}

protected:
    // No buffer is ever set, so every character written arrives here and the capacity counts exact
    // bytes: with 100, the 101st gets eof, which turns the stream on top bad. not_eof keeps an
    // accepted character from looking like that refusal.
    int_type overflow(int_type c) override {
        if (taken_ == capacity_) return traits_type::eof();
        ++taken_;
        return traits_type::not_eof(c);
    }

private:
    std::size_t capacity_;
    std::size_t taken_ = 0;
};

class Hhk2HtmlEdges : public testing::Test {
protected:
    void SetUp() override { index_ = folder_.Write("index.hhk", kIndex); }

    test::TempFolder folder_;
    std::string index_;
};

TEST_F(Hhk2HtmlEdges, ExactReaderShowsTheGivenTitle) {
    // INDEX stands for the path SetUp wrote, which differs from run to run.
    const struct {
        std::vector<std::string> args;
        bool standardInput;
    } cases[] = {
        {{"--reader=exact", "-t", "My Help", "INDEX"}, false},
        {{"--title=My Help", "--reader=exact", "INDEX"}, false},
        {{"--reader=exact", "-t", "My Help", "-"}, true},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args;
        for (const std::string &arg : c.args) args.push_back(arg == "INDEX" ? index_ : arg);
        SCOPED_TRACE(testing::PrintToString(args));
        // Standard input is empty when a path is given, so that page can come only from the file.
        const test::RunResult result = test::RunHhk2Html(args, c.standardInput ? kIndex : "");
        EXPECT_EQ(result.status, kExitOk);
        EXPECT_EQ(result.out, ConvertIndexBytes(kIndex, "My Help", c.standardInput ? "-" : index_));
        EXPECT_EQ(result.err, "");
    }
}

// A page that cannot be written is a failed write, not a usage error.
TEST_F(Hhk2HtmlEdges, WriteErrorOnStandardOutputExitsOne) {
    // Each output has to be longer than its capacity, or no write would fail. 0 refuses the very
    // first byte; 100 lets the text begin and then breaks it off.
    const struct {
        std::vector<std::string> args;
        std::size_t capacity;
    } cases[] = {
        {{"INDEX"}, 0},
        {{"INDEX"}, 100},
        {{"--reader=exact", "INDEX"}, 0},
        {{"--reader=exact", "-"}, 100},
        {{"-"}, 100},
        {{"--help"}, 100},
        {{"--version"}, 0},
    };
    for (const auto &c : cases) {
        // run is called directly because the test needs its own output stream, so the program
        // name, which callers of RunHhk2Html leave out, comes first here.
        std::vector<std::string> args{"hhk2html"};
        for (const std::string &arg : c.args) args.push_back(arg == "INDEX" ? index_ : arg);
        SCOPED_TRACE(testing::PrintToString(args) + " into " + std::to_string(c.capacity) + " bytes");
        // Made anew for each case, since reading uses it up.
        std::istringstream in(kIndex);
        FullDevice device(c.capacity);
        std::ostream out(&device);
        std::ostringstream err;
        EXPECT_EQ(run(args, in, out, err), kExitFailure);
        EXPECT_EQ(err.str(), "hhk2html: write error\n");
    }
}

}  // namespace
}  // namespace quorvel::cli
