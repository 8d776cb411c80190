// --topics never replaces what it must not: the compiled file being read, the page being written, or
// (without --force) a file already there; each is found before anything is written. Files take their
// names only once whole, so no hidden scratch name is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "RunHhk2Html.h"
#include "TestFiles.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ChmFixture;
using test::RunHhk2Html;

std::set<std::string> Tree(const fs::path &root) {
    std::set<std::string> paths;
    if (!fs::exists(root)) return paths;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root));
    return paths;
}

TEST(TopicSafety, RefusedBeforeAnythingIsWritten) {
    test::TempFolder scratch;
    const fs::path site = scratch / "site";
    const std::string garden = test::ReadBytes(ChmFixture("garden.chm"));
    const struct {
        const char *name;
        std::string bookAt;  // where the compiled file lies, below the scratch folder
        std::vector<std::string> extra;
        std::string existing;  // a file already in the site
        std::string err;       // SITE stands for the site's path
    } cases[] = {
        {"page_over_a_topic",
         "book.chm",
         {"-o", "SITE/topics/soil.htm"},
         "",
         "SITE/topics/soil.htm: is a file of the help; the page may not replace it (choose another -o); "
         "nothing "
         "written"},
        {"topic_over_the_input",
         "site/topics/welcome.htm",
         {"--force"},
         "topics/welcome.htm",
         "SITE/topics/welcome.htm: would replace the compiled help file being read; nothing written"},
        {"existing_file_without_force",
         "book.chm",
         {},
         "topics/soil.htm",
         "SITE/topics/soil.htm: File exists (--force replaces it)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scratch.Empty();
        const fs::path book = scratch / c.bookAt;
        fs::create_directories(book.parent_path());
        test::WriteBytes(book, garden);
        if (!c.existing.empty() && !fs::exists(site / c.existing)) {
            fs::create_directories((site / c.existing).parent_path());
            test::WriteBytes(site / c.existing, "mine");
        }
        const std::set<std::string> before = Tree(site);
        std::vector<std::string> args{"--topics", site.string()};
        for (std::string arg : c.extra) {
            if (arg.starts_with("SITE")) arg.replace(0, 4, site.string());
            args.push_back(arg);
        }
        args.push_back(book.string());
        const test::RunResult result = RunHhk2Html(args);
        std::string err = "hhk2html: " + c.err + "\n";
        err.replace(err.find("SITE"), 4, site.string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(Tree(site), before);
        EXPECT_EQ(test::ReadBytes(book), garden);
    }
}

TEST(TopicSafety, NoScratchNameIsLeftBehind) {
    test::TempFolder scratch;
    const fs::path site = scratch / "site";
    ASSERT_EQ(RunHhk2Html({"--topics", site.string(), ChmFixture("garden.chm")}).status, 0);
    ASSERT_EQ(RunHhk2Html({"--topics", site.string(), "--force", ChmFixture("garden.chm")}).status, 0);
    for (const std::string &path : Tree(site)) EXPECT_EQ(path.find("/."), std::string::npos) << path;
    EXPECT_EQ(test::ReadBytes(site / "topics/soil.htm"),
              test::ReadBytes(ChmFixture("garden/topics/soil.htm")));
}

}  // namespace
}  // namespace quorvel::cli
