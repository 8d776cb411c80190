// Links of the web page made from a compiled help file, told apart by what the file knows of its
// topics: the titles of its topic table, and the <title> of each page that --topics wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "BinaryIndexBuilder.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "TestFiles.h"

namespace quorvel::chm {
namespace {

namespace fs = std::filesystem;
using test::BuildChm;
using test::BuildTopicTable;
using test::ChmEntry;
using test::RunHhk2Html;
using test::RunResult;

std::string Topic(const std::string &name, const std::string &local) {
    return "<param name=\"Name\" value=\"" + name + "\"><param name=\"Local\" value=\"" + local + "\">";
}

// Two keywords whose topics all bear the keyword's name, as Halibut writes them. The table knows the
// titles of the first keyword's topics (in the Russian code page of its language) and not those of the
// second's, whose pages say them.
std::string Help() {
    const std::string hhk =
        "<HTML><BODY><UL>\r\n"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"accents\">" +
        Topic("accents", "a.htm") + Topic("accents", "mk:@MSITStore:help.chm::/sub/B.htm#x") +
        "</OBJECT>\r\n<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"setup\">" +
        Topic("setup", "c.htm") + Topic("setup", "d.htm") + "</OBJECT>\r\n</UL></BODY></HTML>\r\n";
    std::vector<ChmEntry> files = BuildTopicTable(
        {{"Accented letters", "/a.htm"}, {"\xCC\xE8\xF0", "/sub/b.htm"}, {"", "/c.htm"}, {"", "/d.htm"}});
    files.push_back({"/#SYSTEM", test::SystemRecordWithLcid(0x419), {}});
    files.push_back({"/index.hhk", hhk, {}});
    files.push_back({"/c.htm", "<html><head><title>Installing</title></head><body>c</body></html>", {}});
    files.push_back({"/d.htm", "<meta charset=\"utf-8\"><title>R\xC3\xA9glages</title>", {}});
    return BuildChm(files);
}

TEST(CompiledTopicTitles, LabelLinksByTheTopicTableAndByTheTopicsPages) {
    const test::TempFolder folder;
    const std::string chm = folder.Write("help.chm", Help());
    const fs::path site = folder / "site";
    const fs::path page = folder / "page.html";
    const fs::path written = site / "index.html";

    const RunResult tableOnly = RunHhk2Html({"--format=html5", "-o", page.string(), chm});
    ASSERT_EQ(tableOnly.status, 0) << tableOnly.err;
    const std::string withTable = test::ReadBytes(page.string());
    EXPECT_NE(withTable.find(">Accented letters</a>"), std::string::npos) << withTable;
    EXPECT_NE(withTable.find(">\xD0\x9C\xD0\xB8\xD1\x80</a>"), std::string::npos) << withTable;
    // Without the pages, what tells them apart is their names.
    EXPECT_NE(withTable.find(">c</a>"), std::string::npos) << withTable;
    EXPECT_NE(withTable.find(">d</a>"), std::string::npos) << withTable;

    const RunResult withTopics =
        RunHhk2Html({"--format=html5", "--topics", site.string(), "-o", written.string(), chm});
    ASSERT_EQ(withTopics.status, 0) << withTopics.err;
    const std::string withPages = test::ReadBytes(written.string());
    EXPECT_NE(withPages.find(">Accented letters</a>"), std::string::npos) << withPages;
    EXPECT_NE(withPages.find(">Installing</a>"), std::string::npos) << withPages;
    EXPECT_NE(withPages.find(">R\xC3\xA9glages</a>"), std::string::npos) << withPages;
}

TEST(CompiledTopicTitles, AreNotAskedOfAnIndexFileOrTheClassicPage) {
    const test::TempFolder folder;
    const std::string chm = folder.Write("help.chm", Help());
    const RunResult classic = RunHhk2Html({chm});
    ASSERT_EQ(classic.status, 0) << classic.err;
    EXPECT_EQ(classic.out.find("Accented letters"), std::string::npos);
    // The same index as a file: no table to ask, so the page names tell the links apart.
    const std::string hhk =
        folder.Write("index.hhk",
                     "<UL><LI><OBJECT type=\"text/sitemap\">"
                     "<param name=\"Name\" value=\"setup\">" +
                         Topic("setup", "c.htm") + Topic("setup", "d.htm") + "</OBJECT></UL>");
    const RunResult html5 = RunHhk2Html({"--format=html5", hhk});
    ASSERT_EQ(html5.status, 0) << html5.err;
    EXPECT_NE(html5.out.find(">c</a>"), std::string::npos) << html5.out;
}

}  // namespace
}  // namespace quorvel::chm
