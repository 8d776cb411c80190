// The sample index that the README shows, and its pages kept as golden files: the core, hhk2html and the
// README itself must all give exactly those bytes, with both readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

const fs::path kExamples = fs::path(QUORVEL_SOURCE_DIR) / "examples";
constexpr const char *kTitle = "Stellar Notes Help Index";

struct Golden {
    const char *reader;
    const char *page;  // in examples/
};

class SamplePage : public testing::TestWithParam<Golden> {};

TEST_P(SamplePage, CoreAndConverterGiveTheGoldenPage) {
    const std::string index = ReadBytes(kExamples / "sample.hhk");
    const std::string golden = ReadBytes(kExamples / GetParam().page);
    ASSERT_FALSE(golden.empty());
    const bool exact = std::string_view(GetParam().reader) == "exact";

    const std::string path = (kExamples / "sample.hhk").string();
    EXPECT_EQ(exact ? ConvertIndexBytes(index, kTitle, path) : ConvertSitemapBytes(index, kTitle, path),
              golden);

    const test::TempFolder folder;
    const fs::path output = folder / "sample.htm";
    const test::RunResult result = test::RunHhk2Html(
        {"--reader=" + std::string(GetParam().reader), "-t", kTitle, "-o", output.string(), path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(output), golden);
}

INSTANTIATE_TEST_SUITE_P(BothReaders, SamplePage,
                         testing::Values(Golden{"sitemap", "sample.htm"},
                                         Golden{"exact", "sample-exact.htm"}),
                         [](const auto &info) { return std::string(info.param.reader); });

// The page printed in the README is the sitemap reader's golden page, line for line.
TEST(SamplePageInReadme, MatchesTheGoldenPage) {
    const std::string readme = ReadBytes(fs::path(QUORVEL_SOURCE_DIR) / "README.md");
    const std::string fence = "```html\n";
    const std::size_t start = readme.find(fence);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```", start + fence.size());
    std::string golden = ReadBytes(kExamples / "sample.htm");
    std::erase(golden, '\r');
    EXPECT_EQ(readme.substr(start + fence.size(), end - start - fence.size()), golden);
}

}  // namespace
}  // namespace quorvel::cli
