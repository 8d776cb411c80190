// Writing a compiled file's topics into a folder: which names are refused, and what is never touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChmBuilder.h"
#include "TestFiles.h"
#include "index/chm/TopicFolder.h"

namespace quorvel::chm {
namespace {

namespace fs = std::filesystem;
using Steps = std::optional<std::vector<std::string>>;

// One entry name and what TopicPath makes of it: its steps below the folder, or nullopt when the
// name is refused. gtest ends the test's name with the name member, so it must be unique and made
// of letters, digits and underscores.
struct PathCase {
    const char *name;
    std::string entry;
    Steps expected;
};

class TopicPathRules : public testing::TestWithParam<PathCase> {};

TEST_P(TopicPathRules, KeepsEveryFileInsideTheFolder) {
    EXPECT_EQ(TopicPath(GetParam().entry), GetParam().expected);
}

// The root slash is dropped and the rest split at slashes, so /topics/care/b.htm gives three
// steps. A step that is empty, . or .. refuses the whole name, while dots within a longer step are
// kept, as in a..b. The nul case gives its length, 7, because a string built from the bare literal
// would end at the zero byte and test /a instead.
INSTANTIATE_TEST_SUITE_P(
    Names, TopicPathRules,
    testing::Values(PathCase{"plain", "/a.htm", Steps({"a.htm"})},
                    PathCase{"in_folders", "/topics/care/b.htm", Steps({"topics", "care", "b.htm"})},
                    PathCase{"without_the_root_slash", "a.htm", Steps({"a.htm"})},
                    PathCase{"dot_dot", "/../a.htm", std::nullopt},
                    PathCase{"dot_dot_inside", "/x/../../a.htm", std::nullopt},
                    PathCase{"dot", "/./a.htm", std::nullopt},
                    PathCase{"absolute_after_the_root_slash", "//etc/a.htm", std::nullopt},
                    PathCase{"empty_step", "/x//a.htm", std::nullopt},
                    PathCase{"folder_only", "/x/", std::nullopt}, PathCase{"root_only", "/", std::nullopt},
                    PathCase{"backslash", "/..\\a.htm", std::nullopt},
                    PathCase{"nul", std::string("/a\0.htm", 7), std::nullopt},
                    PathCase{"control_character", "/a\n.htm", std::nullopt},
                    PathCase{"dots_in_a_name", "/a..b/...htm", Steps({"a..b", "...htm"})}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// Both pages begin with "new", so a test can tell them from the "old b" or "kept" it put on the
// disk before.
std::string Book() {
    return test::BuildChm(
        {{"/#SYSTEM", std::string(4, '\0'), {}}, {"/a.htm", "new a", {}}, {"/sub/b.htm", "new b", {}}});
}

TEST(WriteTopics, WritesFilesButNotInternalRecords) {
    test::TempFolder scratch;
    const std::string bytes = Book();
    CompiledHelp help(bytes, "book.chm");
    // Three entries less the #SYSTEM record make 2. The site folder does not exist yet, so the
    // call has to make it and sub.
    EXPECT_EQ(WriteTopics(help, (scratch / "site").string(), false), 2u);
    EXPECT_EQ(test::ReadBytes(scratch / "site/a.htm"), "new a");
    EXPECT_EQ(test::ReadBytes(scratch / "site/sub/b.htm"), "new b");
    EXPECT_FALSE(fs::exists(scratch / "site/#SYSTEM"));
}

TEST(WriteTopics, ReplacesAnExistingFileOnlyWhenAsked) {
    test::TempFolder scratch;
    fs::create_directories(scratch / "site/sub");
    test::WriteBytes(scratch / "site/sub/b.htm", "old b");
    const std::string bytes = Book();
    CompiledHelp help(bytes, "book.chm");
    const std::string site = (scratch / "site").string();
    try {
        WriteTopics(help, site, false);
        ADD_FAILURE() << "wrote over an existing file";
    } catch (const TopicWriteError &error) {
        EXPECT_EQ(std::string(error.what()), site + "/sub/b.htm: File exists (--force replaces it)");
    }
    EXPECT_EQ(test::ReadBytes(scratch / "site/sub/b.htm"), "old b");
    WriteTopics(help, site, true);
    EXPECT_EQ(test::ReadBytes(scratch / "site/sub/b.htm"), "new b");
}

TEST(WriteTopics, NeverFollowsALinkEvenWhenReplacing) {
    test::TempFolder scratch;
    fs::create_directories(scratch / "site");
    fs::create_directories(scratch / "outside");
    test::WriteBytes(scratch / "outside/a.htm", "kept");
    // Both topics of Book meet a link: sub is one, and so is a.htm. Followed, they would lead to
    // outside/b.htm and outside/a.htm, which the last two checks watch.
    fs::create_directory_symlink(scratch / "outside", scratch / "site/sub");
    fs::create_symlink(scratch / "outside/a.htm", scratch / "site/a.htm");
    const std::string bytes = Book();
    CompiledHelp help(bytes, "book.chm");
    EXPECT_THROW(WriteTopics(help, (scratch / "site").string(), true), TopicWriteError);
    // This removes the link, not its target. With it gone, only the linked folder is left to cause
    // the second refusal.
    fs::remove(scratch / "site/a.htm");
    EXPECT_THROW(WriteTopics(help, (scratch / "site").string(), true), TopicWriteError);
    EXPECT_EQ(test::ReadBytes(scratch / "outside/a.htm"), "kept");
    EXPECT_FALSE(fs::exists(scratch / "outside/b.htm"));
}

TEST(WriteTopics, ChecksEveryNameAndSizeBeforeWritingAnything) {
    struct Case {
        std::string bytes;
        CompiledHelpLimits limits;
        std::string reason;
    };
    CompiledHelpLimits small;
    // Two files of 5 bytes make 10, over this total, though each alone would fit.
    small.totalBytes = 8;
    // Each case starts with an a.htm that could be written by itself, so checking while writing
    // would already have made the site folder. z.htm holds one byte but claims 2^40, so its
    // claimed size alone must refuse it.
    const Case cases[] = {
        {test::BuildChm({{"/a.htm", "a", {}}, {"/../evil.htm", "x", {}}}),
         {},
         "unsafe entry name '../evil.htm'; nothing written"},
        {test::BuildChm({{"/a.htm", "a", {}}, {"/z.htm", "x", std::uint64_t{1} << 40}}),
         {},
         "'z.htm' unpacks to more than 256 MiB"},
        {test::BuildChm({{"/a.htm", "aaaaa", {}}, {"/b.htm", "bbbbb", {}}}), small,
         "its files unpack to more than 8 bytes; nothing written"},
    };
    for (const Case &c : cases) {
        test::TempFolder scratch;
        // Opening stands outside the try, so the expected error has to come from WriteTopics; one
        // thrown here would fail the test.
        CompiledHelp help(c.bytes, "book.chm", c.limits);
        try {
            WriteTopics(help, (scratch / "site").string(), false);
            ADD_FAILURE() << "wrote " << c.reason;
        } catch (const IndexReadError &error) {
            EXPECT_EQ(error.reason(), c.reason);
        }
        EXPECT_FALSE(fs::exists(scratch / "site"));
    }
}

}  // namespace
}  // namespace quorvel::chm
