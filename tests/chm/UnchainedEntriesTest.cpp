// Entries the chain of listing chunks leaves out: chmcmd leaves blocks of a large directory out of it,
// and the help viewer still finds those files, so every listing chunk is read.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {
namespace {

TEST(UnchainedEntries, EveryPageIsListedAndFoundInAnyCase) {
    const std::string bytes = test::ReadBytes(test::ChmFixture("shelf.chm"));
    CompiledHelp help(bytes, "shelf.chm");
    // The fixture's chain leaves pages out, and they come last.
    ASSERT_NE(help.Entries().back().name, "/pages/page-400.htm");
    std::size_t listed = 0;
    for (const CompiledHelpEntry &entry : help.Entries()) listed += entry.name.starts_with("/pages/");
    EXPECT_EQ(listed, 400u);
    for (int page = 1; page <= 400; ++page) {
        const std::string name = "pages/page-" + std::to_string(page) + ".htm";
        const std::string shouted = "/PAGES/PAGE-" + std::to_string(page) + ".HTM";
        const CompiledHelpEntry *entry = help.Find(page % 2 ? name : shouted);
        ASSERT_NE(entry, nullptr) << (page % 2 ? name : shouted);
        EXPECT_EQ(help.Find(name), entry) << "found twice as two entries";
        EXPECT_EQ(help.ExtractBytes(*entry), "<html><head><title>Page " + std::to_string(page) +
                                                 "</title></head><body><p>" + std::to_string(page) +
                                                 "</p></body></html>\r\n");
    }
    EXPECT_EQ(help.Find("pages/page-401.htm"), nullptr);
    EXPECT_EQ(help.Find(""), nullptr);
}

}  // namespace
}  // namespace quorvel::chm
