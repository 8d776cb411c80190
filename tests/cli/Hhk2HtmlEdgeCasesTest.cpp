// The converter's title with the exact reader, and a standard output that cannot take the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "Convert.h"
#include "Fixtures.h"
#include "Hhk2Html.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;

const std::string kIndex = ClassicHeader() + CrLf({"<LI> <OBJECT type=\"text/sitemap\">", Name("Skipped"), Name("T"),
                                                   Local("t.htm"), "</OBJECT>", "<LI> <OBJECT type=\"text/sitemap\">",
                                                   Name("Kept"), Name("Topic"), Local("k.htm"), "</OBJECT>", "</UL>"});

// A device that takes capacity bytes and then refuses more, like a full disk or a closed pipe.
class FullDevice final : public std::streambuf {
public:
    explicit FullDevice(std::size_t capacity) : capacity_(capacity) {}

protected:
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
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-edges-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        index_ = (dir_ / "index.hhk").string();
        std::ofstream(index_, std::ios::binary) << kIndex;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string index_;
};

TEST_F(Hhk2HtmlEdges, ExactReaderShowsTheGivenTitle) {
    const struct {
        std::vector<std::string> args;
        bool standardInput;
    } cases[] = {
        {{"--reader=exact", "-t", "My Help", "INDEX"}, false},
        {{"--title=My Help", "--reader=exact", "INDEX"}, false},
        {{"--reader=exact", "-t", "My Help", "-"}, true},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"hhk2html"};
        for (const std::string &arg : c.args) args.push_back(arg == "INDEX" ? index_ : arg);
        SCOPED_TRACE(testing::PrintToString(args));
        std::istringstream in(c.standardInput ? kIndex : "");
        std::ostringstream out, err;
        EXPECT_EQ(run(args, in, out, err), kExitOk);
        EXPECT_EQ(out.str(), ConvertIndexBytes(kIndex, "My Help", c.standardInput ? "-" : index_));
        EXPECT_EQ(err.str(), "");
    }
}

// A page that cannot be written is a failed write, not a usage error.
TEST_F(Hhk2HtmlEdges, WriteErrorOnStandardOutputExitsOne) {
    const struct {
        std::vector<std::string> args;
        std::size_t capacity;
    } cases[] = {
        {{"INDEX"}, 0},
        {{"INDEX"}, 100},
        {{"--reader=exact", "INDEX"}, 0},
        {{"--reader=exact", "-"}, 100},
        {{"-"}, 100},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"hhk2html"};
        for (const std::string &arg : c.args) args.push_back(arg == "INDEX" ? index_ : arg);
        SCOPED_TRACE(testing::PrintToString(args) + " into " + std::to_string(c.capacity) + " bytes");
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
