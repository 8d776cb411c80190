// hhk2html on compiled help files: the same page as from the index compiled into them, topics that
// every link of the page reaches, and hostile files that fail with nothing written outside the folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "ChmBuilder.h"
#include "RunHhk2Html.h"
#include "TestFiles.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ChmFixture;
using test::RunHhk2Html;
using test::RunResult;

struct SamePageCase {
    const char *name;
    // The compiled file must be the first or the last argument, because the test finds its path
    // there when it rewrites the warnings.
    std::vector<std::string> chmArgs;
    std::string hhk;
};
// Test names show the case by its name, not its bytes.
void PrintTo(const SamePageCase &c, std::ostream *out) {
    *out << c.name;
}

// Each parameter pairs a case with a reader, so three cases and two readers make six tests.
class SamePage : public testing::TestWithParam<std::tuple<SamePageCase, const char *>> {};

TEST_P(SamePage, AsFromTheIndexCompiledIntoIt) {
    const auto &[c, reader] = GetParam();
    // Both runs get the same title. A compiled file can bring its own, as garden.chm does with
    // "Garden Notes", and the pages could then differ for a reason this test is not about.
    std::vector<std::string> args{std::string("--reader=") + reader, "-t", "Index"};
    args.insert(args.end(), c.chmArgs.begin(), c.chmArgs.end());
    const RunResult fromChm = RunHhk2Html(args);
    const RunResult fromHhk =
        RunHhk2Html({std::string("--reader=") + reader, "-t", "Index", ChmFixture(c.hhk)});
    ASSERT_EQ(fromChm.status, 0) << fromChm.err;
    ASSERT_EQ(fromHhk.status, 0) << fromHhk.err;
    EXPECT_EQ(fromChm.out, fromHhk.out);
    // Warnings too, each naming the file it was given.
    std::string warnings = fromHhk.err;
    // Turns every mention of the .hhk path into the path of the compiled file, so the two outputs
    // can be compared whole. If the first argument is an option, the path is the last one, as in
    // "--index places.hhk atlas.chm". The loop ends because the new path does not contain the one
    // searched for.
    for (std::size_t at; (at = warnings.find(ChmFixture(c.hhk))) != std::string::npos;)
        warnings.replace(at, ChmFixture(c.hhk).size(),
                         c.chmArgs.front().starts_with("-") ? c.chmArgs.back() : c.chmArgs.front());
    EXPECT_EQ(fromChm.err, warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SamePage,
    testing::Combine(testing::Values(SamePageCase{"garden", {ChmFixture("garden.chm")}, "garden/garden.hhk"},
                                     SamePageCase{"atlas_places",
                                                  {"--index", "places.hhk", ChmFixture("atlas.chm")},
                                                  "atlas/places.hhk"},
                                     SamePageCase{"atlas_people",
                                                  {ChmFixture("atlas.chm"), "--index=people.hhk"},
                                                  "atlas/people.hhk"}),
                     testing::Values("sitemap", "exact")),
    [](const auto &info) {
        // Gives names such as atlas_places_exact. The reader has to be part of the name, since
        // gtest wants each one unique within the suite.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

// The web pages of a compiled file, the keyword page and the contents page, from a path or standard
// input, are titled and in the language as the help says of itself; -t and --lang say otherwise.
TEST(WebPages, TakeTheHelpsOwnTitleAndLanguage) {
    const std::string chm = ChmFixture("garden.chm");
    const struct {
        std::vector<std::string> args;
        // Fed to standard input; it matters only in the case whose file argument is "-".
        std::string input;
        std::string head;
    } cases[] = {
        {{"--format=html5", chm}, "", "<html lang=\"en\">"},
        {{"--format=html5", "-"}, test::ReadBytes(chm), "<html lang=\"en\">"},
        {{"--contents", "--format=html5", chm}, "", "<html lang=\"en\">"},
    };
    for (const auto &c : cases) {
        const RunResult own = RunHhk2Html(c.args, c.input);
        ASSERT_EQ(own.status, 0) << own.err;
        EXPECT_NE(own.out.find(c.head), std::string::npos) << c.args[0] << " " << c.args[1];
        EXPECT_NE(own.out.find("<title>Garden Notes</title>"), std::string::npos) << c.args[1];
        // The overriding options go in front, so each case's own arguments keep their order and
        // the file stays last.
        std::vector<std::string> args{"-t", "Mine", "--lang=de"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult told = RunHhk2Html(args, c.input);
        EXPECT_NE(told.out.find("<html lang=\"de\">"), std::string::npos) << c.args[1];
        EXPECT_NE(told.out.find("<title>Mine</title>"), std::string::npos) << c.args[1];
    }
}

// Every href of the page, without its fragment; links within the page itself are left out.
std::set<std::string> PageLinks(const std::string &page) {
    std::set<std::string> links;
    // The capture stops at the closing quote or at a '#'. "a.htm#top" yields "a.htm", and "#top"
    // yields an empty string, which is then skipped. Being a set, the result holds a page linked
    // many times once.
    const std::regex href("href=\"([^\"#]*)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].str().empty()) links.insert((*it)[1].str());
    }
    return links;
}

TEST(Topics, EveryLinkOfThePageResolvesInTheFolder) {
    // The index is named for both files, because atlas.chm holds two and names neither as its own.
    // The third value is the fixture folder with the source files to compare against.
    for (const auto &[chm, index, project] :
         {std::tuple("garden.chm", "garden.hhk", "garden"), std::tuple("atlas.chm", "places.hhk", "atlas")}) {
        SCOPED_TRACE(chm);
        test::TempFolder scratch;
        // Not created here, so the run has to make the folder itself. The page is written into it
        // as well, since its links are resolved from there.
        const fs::path site = scratch / "site";
        const RunResult result = RunHhk2Html({"--topics", site.string(), "-o", (site / "index.htm").string(),
                                              "--index", index, ChmFixture(chm)});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::set<std::string> links = PageLinks(test::ReadBytes(site / "index.htm"));
        // Without this, a page with no links would pass, as the loop below would check nothing.
        EXPECT_GE(links.size(), 3u);
        for (const std::string &link : links) {
            EXPECT_TRUE(fs::is_regular_file(site / link)) << link;
            EXPECT_EQ(test::ReadBytes(site / link), test::ReadBytes(fs::path(ChmFixture(project)) / link))
                << link;
        }
    }
}

TEST(Topics, ExistingFilesStayUnlessForced) {
    test::TempFolder scratch;
    const fs::path site = scratch / "site";
    fs::create_directories(site / "topics");
    test::WriteBytes(site / "topics/soil.htm", "mine");
    const std::string chm = ChmFixture("garden.chm");
    const RunResult refused = RunHhk2Html({"--topics", site.string(), chm});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "hhk2html: " + (site / "topics/soil.htm").string() + ": File exists (--force replaces it)\n");
    EXPECT_EQ(test::ReadBytes(site / "topics/soil.htm"), "mine");
    // Starts over from the same state, so nothing the refused run may have left behind can affect
    // the forced one.
    fs::remove_all(site);
    fs::create_directories(site / "topics");
    test::WriteBytes(site / "topics/soil.htm", "mine");
    EXPECT_EQ(RunHhk2Html({"--topics", site.string(), "--force", chm}).status, 0);
    EXPECT_EQ(test::ReadBytes(site / "topics/soil.htm"),
              test::ReadBytes(ChmFixture("garden/topics/soil.htm")));
}

// Misused options end with status 2, unlike the status 1 of a file that cannot be processed. Only
// the start of the message is compared, up to the opening parenthesis that follows it.
TEST(Topics, OptionsThatNeedACompiledFile) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--topics", "site", ChmFixture("garden/garden.hhk")},
         "--index and --topics need a compiled help file (.chm) as INDEX"},
        {{"--index", "a.hhk", ChmFixture("garden/garden.hhk")},
         "--index and --topics need a compiled help file (.chm) as INDEX"},
        {{"--force", ChmFixture("garden.chm")}, "--force is for --topics and --site"},
    };
    for (const auto &c : cases) {
        const RunResult result = RunHhk2Html(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("hhk2html: " + c.err + " (")) << result.err;
    }
}

// Paths in the expected reasons stand as BOOK, SITE and SCRATCH.
// Every path below root, as the test left it.
std::set<std::string> Tree(const fs::path &root) {
    // The iterator does not descend into linked folders, and fs::relative resolves links, so a
    // link at site/sub is listed as the folder it leads to. A file written through the link still
    // shows up, under outside/. Only paths are gathered, so a changed file goes unnoticed here and
    // needs its own check.
    std::set<std::string> paths;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root));
    return paths;
}

struct HostileCase {
    const char *name;
    // Builds the file only once the test runs, because the absolute case needs the path of a
    // scratch folder that does not exist before then.
    std::function<std::string(const fs::path &scratch)> build;
    // The whole message after "hhk2html: ", with placeholders for paths known only at run time.
    std::string reason;
    bool linkedFolder = false;  // site/sub leads to the folder outside
};
// Test names show the case by its name, not its bytes.
void PrintTo(const HostileCase &c, std::ostream *out) {
    *out << c.name;
}

const std::string kIndex =
    "<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
    "<param name=\"Name\" value=\"A\"><param name=\"Local\" value=\"a.htm\"></OBJECT></UL>";

std::function<std::string(const fs::path &)> WithEntry(std::string name, std::string bytes = "x",
                                                       std::optional<std::uint64_t> declared = std::nullopt) {
    // Captures by copy, since the function is called long after the parameters are gone. The entry
    // under test comes last, behind a harmless topic and a valid index, so the file is in order up
    // to that point.
    return [=](const fs::path &) {
        return test::BuildChm({{"/a.htm", "a", {}}, {"/k.hhk", kIndex, {}}, {name, bytes, declared}});
    };
}

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, FailsWithNothingWrittenOutside) {
    const HostileCase &c = GetParam();
    test::TempFolder scratch;
    // The two folders are siblings, so "../outside/evil.htm" taken from site would land in
    // outside, where the comparison sees it.
    const fs::path site = scratch / "site", outside = scratch / "outside", chm = scratch / "book.chm";
    fs::create_directories(site);
    fs::create_directories(outside);
    test::WriteBytes(outside / "kept.htm", "kept");
    if (c.linkedFolder) fs::create_directory_symlink(outside, site / "sub");
    test::WriteBytes(chm, c.build(scratch.Path()));
    // Taken after the link and the help file are in place, so that neither counts as a change.
    std::set<std::string> before = Tree(scratch.Path());

    const RunResult result =
        RunHhk2Html({"--topics", site.string(), "-o", (site / "index.htm").string(), chm.string()});
    EXPECT_EQ(result.status, 1);
    std::string reason = c.reason;
    for (const auto &[placeholder, path] :
         {std::pair("BOOK", chm), std::pair("SITE", site), std::pair("SCRATCH", scratch.Path())}) {
        // Replaces the first occurrence only, which is enough while a reason uses each placeholder
        // at most once. "SITE/sub: is a symbolic link" thus starts with the real path of the site
        // folder.
        if (const std::size_t at = reason.find(placeholder); at != std::string::npos)
            reason.replace(at, std::strlen(placeholder), path.string());
    }
    EXPECT_EQ(result.err, "hhk2html: " + reason + "\n");
    std::set<std::string> after = Tree(scratch.Path());
    // Files within site are the run's own business and are dropped from both sets, except those
    // under site/sub/, which may be a way out. "site/a.htm" goes, while "site/sub/evil.htm" and
    // "outside/evil.htm" stay.
    std::erase_if(after, [](const std::string &path) {
        return path.starts_with("site/") && !path.starts_with("site/sub/");
    });
    std::erase_if(before, [](const std::string &path) {
        return path.starts_with("site/") && !path.starts_with("site/sub/");
    });
    // Equality catches files removed as well as files added. The content of kept.htm is read
    // separately, as an overwrite would leave the set of paths unchanged.
    EXPECT_EQ(after, before);
    EXPECT_EQ(test::ReadBytes(outside / "kept.htm"), "kept");
    // The page must not appear either, so a failed run does not leave an index behind.
    EXPECT_FALSE(fs::exists(site / "index.htm"));
}

// For errors that are reported against the help file. The linked folder case does without it,
// because its message names the path under site.
std::string Reason(const char *reason) {
    return std::string("BOOK: ") + reason;
}

// Some cases are there to defeat simple checks. "sub/../../outside/evil.htm" begins with an
// ordinary folder and climbs out later, and the backslash name contains no "../" at all. The entry
// z.htm holds one byte at offset 4444 and claims 5000, in a file of 4445 bytes, so its claim is
// within the size limit but past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileFile,
    testing::Values(HostileCase{"dot_dot", WithEntry("/../outside/evil.htm"),
                                Reason("unsafe entry name '../outside/evil.htm'; nothing written")},
                    HostileCase{"dot_dot_deeper", WithEntry("/sub/../../outside/evil.htm"),
                                Reason("unsafe entry name 'sub/../../outside/evil.htm'; nothing written")},
                    HostileCase{"absolute",
                                [](const fs::path &scratch) {
                                    // The root slash, then the absolute path of a file outside the folder.
                                    std::string name = (scratch / "outside/evil.htm").string();
                                    name.insert(name.begin(), '/');
                                    // With the root slash taken off, what remains is still an
                                    // absolute path, and that is how the message shows it.
                                    return test::BuildChm({{"/k.hhk", kIndex, {}}, {name, "x", {}}});
                                },
                                Reason("unsafe entry name 'SCRATCH/outside/evil.htm'; nothing written")},
                    HostileCase{"backslash", WithEntry("/..\\outside\\evil.htm"),
                                Reason("unsafe entry name '..\\outside\\evil.htm'; nothing written")},
                    HostileCase{"control_character", WithEntry("/evil\x1b.htm"),
                                Reason("unsafe entry name 'evil\\x1b.htm'; nothing written")},
                    HostileCase{"huge_declared_size", WithEntry("/big.htm", "x", std::uint64_t{1} << 40),
                                Reason("'big.htm' unpacks to more than 256 MiB")},
                    HostileCase{"size_past_the_end", WithEntry("/z.htm", "x", 5000),
                                Reason("truncated compiled help file ('z.htm' runs past its end)")},
                    HostileCase{"linked_folder", WithEntry("/sub/evil.htm"),
                                "SITE/sub: is a symbolic link; not followed", true},
                    HostileCase{"bad_directory",
                                [](const fs::path &) {
                                    // 5000 chunks of 4096 bytes would need about 20 MB, while the
                                    // file is under 5 KB.
                                    return test::BuildChm({{"/k.hhk", kIndex, {}}}, {.chunkCount = 5000});
                                },
                                Reason("damaged compiled help file (bad directory)")},
                    HostileCase{
                        "truncated",
                        [](const fs::path &) {
                            // The cut leaves the directory readable and loses content, so the
                            // error names a topic and not the directory.
                            return test::ReadBytes(ChmFixture("garden.chm")).substr(0, 9000);
                        },
                        Reason("truncated compiled help file ('topics/welcome.htm' runs past its end)")}),
    [](const testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::cli
