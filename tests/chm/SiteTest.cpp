// hhk2html --site: a compiled help file as a website. Each fixture's site is walked as a crawler
// would: every href and src on every page, Quorvel's and the topics', that the compiled file finds by
// name leads to a file in the folder under exactly that name; nothing lands outside the folder; and
// damaged or hostile files stop with a message, the folder as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "BinaryIndexBuilder.h"
#include "RunHhk2Html.h"
#include "TestFiles.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/Site.h"
#include "index/html5/Sha256.h"

namespace quorvel::chm {
namespace {

namespace fs = std::filesystem;
using test::RunHhk2Html;
using test::RunResult;

// Gives paths relative to root, folders as well as files, so an empty folder left behind shows up
// in a comparison too. The set puts them in name order, whatever order the file system lists them
// in, so two calls can be compared with == to prove that a run changed no names. File contents are
// not compared; tests that care about those read the bytes themselves.
std::set<std::string> Tree(const fs::path &root) {
    std::set<std::string> paths;
    // recursive_directory_iterator throws on a missing folder; an absent root counts as an empty
    // tree instead.
    if (!fs::exists(root)) return paths;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root).string());
    return paths;
}

// The comparison is case-sensitive and covers three spellings. A fixture page ending in .HTML or
// .Htm would be skipped by BrokenLinks without a failure, so add the spelling here before adding
// such a fixture.
bool IsPageName(const std::string &name) {
    return name.ends_with(".htm") || name.ends_with(".html") || name.ends_with(".HTM");
}

// Every reference the help can resolve that leads to no file of the site, as "page -> reference".
std::vector<std::string> BrokenLinks(const std::string &chm, const fs::path &site) {
    // Opens the same compiled file the site was made from and uses it as the judge of which
    // references ought to work. A link that is dead in the help itself is therefore not counted
    // against the site.
    CompiledHelp help(chm);
    std::vector<std::string> broken;
    for (const std::string &page : Tree(site)) {
        if (!IsPageName(page)) continue;
        // Pages keep the help's folder layout, so a page's path within the site also serves as the
        // base its references are resolved from.
        for (const std::string &reference : PageReferences(test::ReadBytes(site / page))) {
            const std::optional<std::string> name = ReferencedName(page, reference);
            // Drops references without a name inside the help, such as http: or a bare #top, and
            // names the help does not hold. Links between generated pages usually fall in the
            // second group, so their targets are checked through the texts of a case rather than
            // here.
            if (!name || help.Find(*name) == nullptr) continue;
            // Looks for the file under the spelling the reference uses, not the stored one. A link
            // to TASKS/BACKUP.HTM where the help stores Tasks/Backup.htm passes only if the site
            // also has a file under the first spelling, as a case-sensitive web server would
            // require.
            if (!fs::is_regular_file(site / *name)) broken.push_back(page + " -> " + reference);
        }
    }
    return broken;
}

// One row of the table below. Rows are filled by position, so a new field belongs at the end, and
// swapping two of the list fields would still compile while changing what is checked.
struct SiteCase {
    const char *name;
    // A function rather than the bytes, so that a fixture is read or built when its test runs and
    // not while the table is being set up.
    std::function<std::string()> bytes;
    std::string startPage;
    std::vector<std::string> files;     // some of what the site must hold
    std::vector<std::string> absent;    // what it must not
    std::vector<std::string> texts;     // "FILE: text" the file must hold
    std::vector<std::string> messages;  // what standard error must say
    std::vector<std::string> notTexts;  // "FILE: text" the file must not hold
};
// GoogleTest finds this overload by the argument's type and prints the case name; without it a
// failure would dump the raw bytes of the struct.
void PrintTo(const SiteCase &c, std::ostream *out) {
    *out << c.name;
}

// The two folders differ in case on purpose: Tasks and tasks. Order matters as well, because the
// binary index in BinaryOnly refers to these topics by position, 0 and 1.
const std::vector<test::BinaryTopic> kTopics = {{"Making a backup", "Tasks/Backup.htm"},
                                                {"Restoring", "tasks/restore.htm"}};

// The strings go into the attributes unescaped, so a name or path with a double quote would break
// the entry. An empty name is allowed and gives value="", which the tests use to see where a title
// is taken from instead.
std::string Entry(std::string_view name, std::string_view local) {
    return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + std::string(name) +
           "\"><param name=\"Local\" value=\"" + std::string(local) + "\"></OBJECT>";
}

// A help with neither .hhk nor .hhc: its keywords exist solely in the binary tree and its titles
// solely in the topic table. The site must therefore get a keyword page but no contents page.
std::string BinaryOnly() {
    std::vector<test::ChmEntry> entries = test::BuildTopicTable(kTopics);
    // One keyword, Backups, leading to topics 0 and 1 of kTopics. It carries no file names itself,
    // so Making a backup and Tasks/Backup.htm on the keyword page must come through the topic
    // table.
    entries.push_back(
        {"/$WWKeywordLinks/BTree", test::BuildBinaryIndex({{u"Backups", 0, 0, {0, 1}, {}}}), {}});
    entries.push_back(
        {"/Tasks/Backup.htm", "<html><body><a href=\"restore.htm\">next</a></body></html>", {}});
    // From tasks/ this link resolves to TASKS/BACKUP.HTM, a spelling stored nowhere. The case
    // using this help expects a file of that name beside Tasks/Backup.htm.
    entries.push_back(
        {"/tasks/restore.htm", "<html><body><a href=\"../TASKS/BACKUP.HTM\">back</a></body></html>", {}});
    return test::BuildChm(entries);
}

// An .hhk whose topics have no titles (Name=""), naming files in another case than they are stored in.
std::string UntitledTopics() {
    std::vector<test::ChmEntry> entries = test::BuildTopicTable(kTopics);
    // The first Name is the keyword; each later Name with its Local is a topic. The two topics
    // have empty names and are spelled tasks/backup.htm and TASKS/RESTORE.HTM, against the stored
    // Tasks/Backup.htm and tasks/restore.htm.
    entries.push_back({"/k.hhk",
                       "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Backups\">"
                       "<param name=\"Name\" value=\"\"><param name=\"Local\" value=\"tasks/backup.htm\">"
                       "<param name=\"Name\" value=\"\"><param name=\"Local\" value=\"TASKS/RESTORE.HTM\">"
                       "</OBJECT></UL>",
                       {}});
    // The topics link to nothing here, unlike those of BinaryOnly. As the keyword page takes the
    // stored spelling, nothing asks for another one, and the case can demand that no file under
    // the .hhk's spellings exists.
    entries.push_back({"/Tasks/Backup.htm", "<html><body>backup</body></html>", {}});
    entries.push_back({"/tasks/restore.htm", "<html><body>restore</body></html>", {}});
    return test::BuildChm(entries);
}

// The plain TEST(Sites, ...) tests further down share this name but not this fixture. GoogleTest
// registers the parameterized ones as Fixtures/Sites, so the two groups do not clash.
class Sites : public testing::TestWithParam<SiteCase> {};

TEST_P(Sites, EveryLinkTheHelpResolvesLeadsToAFileInTheFolder) {
    const SiteCase &c = GetParam();
    // The help and the site lie side by side in one scratch folder, and the site folder does not
    // exist beforehand. Anything written one level too high therefore lands where the walk at the
    // end of the test sees it.
    test::TempFolder scratch;
    const std::string chm = scratch.Write("book.chm", c.bytes());
    const fs::path site = scratch / "site";
    const RunResult result = RunHhk2Html({"--site", site.string(), chm});
    // Stops here on failure, since the checks below read files that a failed run would not have
    // written. Standard error is shown as the reason.
    ASSERT_EQ(result.status, 0) << result.err;
    // Takes a copy of each message, because BOOK stands for the path of the scratch file, which is
    // known only now. The first BOOK is replaced: "hhk2html: BOOK: holds no ..." becomes
    // "hhk2html: ", the path of book.chm, then ": holds no ...". The search is for a part of
    // standard error, so a case need not list every message.
    for (std::string message : c.messages) {
        if (const std::size_t at = message.find("BOOK"); at != std::string::npos) message.replace(at, 4, chm);
        EXPECT_NE(result.err.find(message), std::string::npos) << message << "\n" << result.err;
    }
    EXPECT_TRUE(fs::is_regular_file(site / c.startPage)) << c.startPage;
    for (const std::string &file : c.files) EXPECT_TRUE(fs::is_regular_file(site / file)) << file;
    // Uses exists rather than is_regular_file, so a folder under the unwanted name fails as well.
    for (const std::string &file : c.absent) EXPECT_FALSE(fs::exists(site / file)) << file;
    for (const std::string &text : c.texts) {
        // Splits at the first colon and space, so the text may contain further ones but the file
        // name may not. For "index.html: >Index</a>" the colon is at 10: the file is the first 10
        // characters and the text starts at 12.
        const std::size_t colon = text.find(": ");
        EXPECT_NE(test::ReadBytes(site / text.substr(0, colon)).find(text.substr(colon + 2)),
                  std::string::npos)
            << text;
    }
    for (const std::string &text : c.notTexts) {
        const std::size_t colon = text.find(": ");
        EXPECT_EQ(test::ReadBytes(site / text.substr(0, colon)).find(text.substr(colon + 2)),
                  std::string::npos)
            << text;
    }
    // Compared with an empty list rather than tested for emptiness, so that a failure prints each
    // broken link with its page.
    EXPECT_EQ(BrokenLinks(chm, site), std::vector<std::string>());
    // Nothing outside the folder, and no temporary file inside it.
    EXPECT_EQ(Tree(scratch.Path()).count("book.chm"), 1u);
    // The slash in "site/" matters: a sibling such as site-2 would pass a test for "site" alone.
    for (const std::string &path : Tree(scratch.Path()))
        EXPECT_TRUE(path == "book.chm" || path == "site" || path.starts_with("site/")) << path;
    // The mark is looked for anywhere in the path, so a temporary folder, or a file inside one, is
    // caught too.
    for (const std::string &path : Tree(site)) EXPECT_EQ(path.find(".quorvel-"), std::string::npos) << path;
}

// After the start page, a row lists files, absent files, texts, messages and forbidden texts, in
// that order. The name becomes part of the test's name through the function at the end, so it must
// be unique and made of letters, digits and underscores. Where a help lacks a contents or an
// index, the row checks three things together: the page is absent, a message says why, and
// index.html has no link to it. Forbidden link texts start with > so that they match the end of a
// link rather than the word elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Sites,
    testing::Values(
        SiteCase{"contents_and_index",
                 [] { return test::ReadBytes(test::ChmFixture("lexicon.chm")); },
                 "index.html",
                 {"contents.html", "keywords.html", "pages/alpha.htm", "lexicon.hhc"},
                 {},
                 {"index.html: <a href=\"pages/start.htm\">Smorgasbord</a>",
                  "index.html: <a href=\"keywords.html\">Index</a>",
                  "contents.html: <details><summary>Deeper</summary>\n<ul>\n<li><a "
                  "href=\"pages/gamma.htm\">Deeper</a></li>"},
                 {},
                 {}},
        // The .hhk's empty titles come from the topic table; its links take the stored names' case.
        SiteCase{"empty_titles",
                 UntitledTopics,
                 "index.html",
                 {},
                 {"tasks/backup.htm", "TASKS/RESTORE.HTM"},
                 {"keywords.html: <a href=\"Tasks/Backup.htm\">Making a backup</a>",
                  "keywords.html: <a href=\"tasks/restore.htm\">Restoring</a>"},
                 {},
                 {}},
        // Its topic table has no titles: the start page names the first topic as the contents do.
        SiteCase{"contents_only_in_code_page_932",
                 [] { return test::ReadBytes(test::ChmFixture("primer.chm")); },
                 "index.html",
                 {"contents.html"},
                 {"keywords.html"},
                 {"contents.html: \xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81\xE3\x81\xAB",
                  "index.html: <html lang=\"ja\">",
                  "index.html: <p class=\"open\"><a "
                  "href=\"intro.htm\">\xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81\xE3\x81\xAB</a>"},
                 {"hhk2html: BOOK: holds no keyword index; the site has no index page"},
                 {"index.html: >Index</a>"}},
        SiteCase{"binary_index_without_hhk",
                 [] { return test::Repacked("lexicon.chm", "/lexicon.hhk"); },
                 "index.html",
                 {"keywords.html"},
                 {},
                 {"keywords.html: <a href=\"pages/alpha.htm\""},
                 {},
                 {}},
        SiteCase{"binary_index_only_names_in_another_case",
                 BinaryOnly,
                 "index.html",
                 {"Tasks/Backup.htm", "tasks/restore.htm", "TASKS/BACKUP.HTM"},
                 {"contents.html"},
                 {"keywords.html: Making a backup", "keywords.html: href=\"Tasks/Backup.htm\""},
                 {"holds no table of contents; the site has no contents page"},
                 {"index.html: >Contents</a>"}},
        SiteCase{"listing_skips_a_block",
                 [] { return test::ReadBytes(test::ChmFixture("shelf.chm")); },
                 "index.html",
                 {"pages/page-1.htm", "pages/page-200.htm", "pages/page-400.htm"},
                 {},
                 {"index.html: <a href=\"pages/page-1.htm\">"},
                 {},
                 {}},
        SiteCase{
            "own_index_html_and_names_in_another_case",
            [] { return test::ReadBytes(test::ChmFixture("harbour.chm")); },
            "start.html",
            {"keywords-2.html", "Images/LOGO.GIF", "Topics/Rules.HTM", "topics/welcome.htm", "Style.css"},
            {"topics/Rules.htm", "outside.htm", "Topics/missing.htm"},
            {"index.html: The help's own page named index.html",
             "keywords.html: Another name a site would take",
             "start.html: <a href=\"Topics/Welcome.htm\">Welcome</a>",
             "start.html: <a href=\"Topics/rules.htm#mooring\">Rules</a>",
             "keywords-2.html: href=\"Topics/rules.htm#mooring\"", "Images/LOGO.GIF: GIF89a"},
            {"hhk2html: BOOK: the help has a file of its own named index.html; the start page is "
             "start.html\n",
             "hhk2html: BOOK: the help has a file of its own named keywords.html; the index page is "
             "keywords-2.html\n"},
            {}},
        // Its own contents.html, an empty keyword index, no language: every renamed page told, no
        // link to an empty page, the frame's language.
        SiteCase{"own_contents_html_and_an_empty_index",
                 [] {
                     // The help occupies the name contents.html, so the generated page must move
                     // to contents-2.html, and the links to it, its own marked one included, must
                     // follow. The one entry in t.hhc is what gives the site a contents page at
                     // all, while the bare <UL></UL> in k.hhk is an index that exists but yields
                     // no page.
                     return test::BuildChm({{"/a.htm", "<html><body>a</body></html>", {}},
                                            {"/contents.html", "the help's own", {}},
                                            {"/k.hhk", "<UL></UL>", {}},
                                            {"/t.hhc", "<UL>" + Entry("Apples", "a.htm") + "</UL>", {}}});
                 },
                 "index.html",
                 {"contents-2.html"},
                 {"keywords.html"},
                 {"contents.html: the help's own", "index.html: <html lang=\"und\">",
                  "index.html: <a href=\"contents-2.html\">Contents</a>",
                  "contents-2.html: <a href=\"contents-2.html\" aria-current=\"page\">Contents</a>"},
                 {"hhk2html: BOOK: the help has a file of its own named contents.html; the contents page is "
                  "contents-2.html\n",
                  "hhk2html: BOOK: its keyword index k.hhk holds no keywords; the site has no index page\n"},
                 {"index.html: >Index</a>", "contents-2.html: >Index</a>"}},
        // A contents entry with no name, one with two names and Locals, one leading off the computer.
        SiteCase{
            "contents_entries_named_and_kept_whole",
            [] {
                // Two titles for two fallbacks. The unnamed entry for start.htm is shown as
                // Getting started, from this table; the one for more.htm finds an empty title here
                // as well and is shown as more, the file name without its extension.
                std::vector<test::ChmEntry> entries =
                    test::BuildTopicTable({{"Getting started", "start.htm"}, {"", "more.htm"}});
                entries.push_back({"/start.htm", "s", {}});
                entries.push_back({"/more.htm", "m", {}});
                // The object with two Name and Local pairs must stay one list item with two links,
                // joined by a middle dot, not become two items. The entry on drive C: keeps its
                // name as plain text without a link and accounts for the "1 link" of the expected
                // message.
                entries.push_back({"/t.hhc",
                                   "<UL>" + Entry("", "start.htm") + Entry("", "more.htm") +
                                       "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" "
                                       "value=\"Both\"><param name=\"Local\" value=\"start.htm\">"
                                       "<param name=\"Name\" value=\"More\"><param name=\"Local\" "
                                       "value=\"more.htm\"></OBJECT>" +
                                       Entry("Elsewhere", "C:\\help\\x.htm") + "</UL>",
                                   {}});
                return test::BuildChm(entries);
            },
            "index.html",
            {"contents.html"},
            {},
            {"contents.html: <li><a href=\"start.htm\">Getting started</a></li>",
             "contents.html: <li><a href=\"more.htm\">more</a></li>",
             "contents.html: <li><a href=\"start.htm\">Both</a> \xC2\xB7 <a href=\"more.htm\">More</a></li>",
             "contents.html: <li>Elsewhere</li>"},
            {"hhk2html: BOOK: 1 link leads to files only the contents' own computer has"},
            {}}),
    [](const testing::TestParamInfo<SiteCase> &info) { return std::string(info.param.name); });

// This fixture has its own index.html and keywords.html, so comparing every entry also proves that
// the generated pages did not overwrite the help's.
TEST(Sites, TopicsKeepTheirBytes) {
    test::TempFolder scratch;
    const std::string chm = test::ChmFixture("harbour.chm");
    ASSERT_EQ(RunHhk2Html({"--site", (scratch / "site").string(), chm}).status, 0);
    CompiledHelp help(chm);
    for (const CompiledHelpEntry &entry : help.Entries()) {
        // Internal entries are skipped because they are the help's own bookkeeping, not topics the
        // site must hold.
        if (IsInternalEntry(entry.name)) continue;
        // Names in the compiled file begin with a slash. It must be cut off first, since joining
        // an absolute path to a folder with / would discard the folder.
        EXPECT_EQ(test::ReadBytes(scratch / "site" / entry.name.substr(1)), help.ExtractBytes(entry))
            << entry.name;
    }
}

// The contents and index a help's default window shows, over those its options name; --index picks
// others, once for each.
TEST(Sites, TheDefaultWindowChoosesAndIndexChoosesOtherwise) {
    const std::string chm = test::ChmFixture("twofold.chm");
    // Each row gives options, then the text expected from the contents and from the keyword index.
    // The second row swaps the contents alone and expects the index to stay with the window's
    // choice, so the two are chosen independently. The third uses both ways of writing the option,
    // names the index before the contents, and spells it in capitals.
    const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
        {{}, "second contents", "second keyword"},
        {{"--index=first.hhc"}, "first contents", "second keyword"},
        {{"--index=FIRST.HHK", "--index", "first.hhc"}, "first contents", "first keyword"},
    };
    for (const auto &[options, contents, keyword] : cases) {
        test::TempFolder scratch;
        std::vector<std::string> args{"--site", (scratch / "site").string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(chm);
        const RunResult result = RunHhk2Html(args);
        ASSERT_EQ(result.status, 0) << result.err;
        // A choice that succeeds is silent: neither the window's preference nor an override may
        // produce a message.
        EXPECT_EQ(result.err, "");
        // The start page is checked too, as it shows an entry of the contents and must draw it
        // from the same file as contents.html.
        for (const char *page : {"index.html", "contents.html"}) {
            const std::string bytes = test::ReadBytes(scratch / "site" / page);
            EXPECT_NE(bytes.find(contents), std::string::npos) << page << " " << contents;
            // The other contents must be missing, otherwise a page that merged both files would
            // pass.
            EXPECT_EQ(bytes.find(contents == "first contents" ? "second contents" : "first contents"),
                      std::string::npos)
                << page;
        }
        EXPECT_NE(test::ReadBytes(scratch / "site/keywords.html").find(keyword), std::string::npos)
            << keyword;
    }
    // The keyword page and the contents page take the window's choice too.
    EXPECT_NE(RunHhk2Html({chm}).out.find("second keyword"), std::string::npos);
    // Without --site the tool writes the page to standard output, so the text is looked for in out
    // rather than in a file.
    EXPECT_NE(RunHhk2Html({"--contents", chm}).out.find("second contents"), std::string::npos);
    // Two of one kind, or two outside --site, are no choice.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--site", "s", "--index=a.hhk", "--index=b.hhk", chm},
          {"--index=first.hhc", "--index=first.hhk", chm}}) {
        // Status 2 marks a command line that is refused, as against 1 for a help or folder that
        // cannot be used. The first list names two keyword indexes with --site; the second names
        // one of each kind, which would be valid, but without --site.
        const RunResult result = RunHhk2Html(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("--index is given twice only with --site: one .hhc and one keyword index"),
                  std::string::npos)
            << result.err;
    }
}

// The style sheets and scripts of a page, in order.
std::vector<std::string> Elements(const std::string &page, const std::string &tag) {
    // Finds bare tags such as <style>; one with attributes would be missed, and the policy built
    // from the result would then not match the page. A tag without its end takes in the rest of
    // the page.
    std::vector<std::string> found;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const std::size_t end = page.find(close, at);
        // Keeps just what lies between the tags. For "<style>a{}</style>" at 0, open is 7 long and
        // end is 10, which leaves the 3 characters from 7: "a{}".
        found.push_back(page.substr(at + open.size(), end - at - open.size()));
    }
    return found;
}

// The policy's list for a kind of source: 'sha256-...' of each element, or 'none'.
std::string Sources(const std::vector<std::string> &elements) {
    // The leading space lets the result follow "script-src" or "style-src" directly, here as in
    // the loop below. A page without such elements must forbid them outright, not leave the list
    // empty.
    if (elements.empty()) return " 'none'";
    std::string sources;
    for (const std::string &element : elements) {
        // A browser hashes the exact text between the tags, so the element is hashed untrimmed.
        // One changed space or line break gives another hash, and the browser would block the
        // style or script.
        const auto hash = html5::Base64(html5::Sha256(element));
        sources += " 'sha256-" + std::string(hash.data(), hash.size()) + "'";
    }
    return sources;
}

// Every page of a site in one frame: the same lang, a policy that allows exactly the page's own style
// sheets and scripts, the viewport; Quorvel's pages lead to each other, the page shown marked.
TEST(Sites, EveryPageSharesTheFrame) {
    test::TempFolder scratch;
    const fs::path site = scratch / "site";
    // The language comes from the option, so the test can expect French labels without depending
    // on what the fixture declares.
    const RunResult result =
        RunHhk2Html({"--site", site.string(), "--lang=fr", test::ChmFixture("lexicon.chm")});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char *name : {"index.html", "contents.html", "keywords.html"}) {
        const std::string page = test::ReadBytes(site / name);
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"fr\">\n")) << name;
        EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
                  std::string::npos)
            << name;
        // The expected policy is computed from the page itself and compared as one string up to
        // the closing quote. A hash too many, one missing or one out of order fails, so a style
        // sheet can be edited without touching this test.
        EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                            "script-src" +
                            Sources(Elements(page, "script")) + "; style-src" +
                            Sources(Elements(page, "style")) + "; base-uri 'none'; form-action 'none'\">"),
                  std::string::npos)
            << name;
    }
    // In the site's language, on every page of Quorvel's, the keyword page too.
    for (const std::string self : {"index.html", "contents.html", "keywords.html"}) {
        // Builds the whole expected list for the page at hand: start page, contents, index, in
        // that order, with aria-current on the link to the page itself. On contents.html that is
        // the Sommaire link alone.
        std::string links;
        for (const auto &[href, text] : {std::pair<std::string, std::string>{"index.html", "Accueil"},
                                         {"contents.html", "Sommaire"},
                                         {"keywords.html", "Index"}})
            links += "<li><a href=\"" + href + "\"" + (href == self ? " aria-current=\"page\"" : "") + ">" +
                     text + "</a></li>\n";
        // The search string runs from the nav tag through the last item, so an extra item before
        // or between the three would fail too.
        EXPECT_NE(
            test::ReadBytes(site / self).find("<nav class=\"site\" aria-label=\"Site\">\n<ul>\n" + links),
            std::string::npos)
            << self;
    }
}

// Text that is neither UTF-8 nor declared is read in the code page of the help's language, on the
// keyword page as on the contents page, whether the help is named or comes on standard input.
TEST(Sites, PagesReadTheHelpsCodePage) {
    // The same four characters twice: 8 bytes in code page 932 and 12 in UTF-8. The first form
    // starts with 0x82, which cannot begin a UTF-8 character, so it cannot be mistaken for UTF-8.
    const std::string kana = "\x82\xcd\x82\xb6\x82\xdf\x82\xc9",
                      utf8 = "\xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81\xE3\x81\xAB";
    // One sitemap serves as both index and contents. It declares no character set, which leaves
    // the help's language as the only hint for reading it.
    const std::string sitemap = "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + kana +
                                "\"><param name=\"Local\" value=\"a.htm\"></OBJECT></UL>";
    test::TempFolder scratch;
    // Locale 0x411 is Japanese. From this one record must follow both the code page the names are
    // read in and the lang="ja" of the page.
    const std::string chm =
        scratch.Write("book.chm", test::BuildChm({{"/#SYSTEM", test::SystemRecordWithLcid(0x411), {}},
                                                  {"/a.htm", "a", {}},
                                                  {"/k.hhk", sitemap, {}},
                                                  {"/t.hhc", sitemap, {}}}));
    const RunResult keywords = RunHhk2Html({"--format=html5", chm});
    EXPECT_EQ(keywords.status, 0) << keywords.err;
    EXPECT_NE(keywords.out.find(utf8), std::string::npos) << keywords.out;
    EXPECT_NE(keywords.out.find("lang=\"ja\""), std::string::npos);
    EXPECT_EQ(keywords.err, "");
    // With "-" there is no path to reopen, so the language has to be found in the bytes from
    // standard input.
    EXPECT_NE(RunHhk2Html({"--format=html5", "-"}, test::ReadBytes(chm)).out.find(utf8), std::string::npos);
    const RunResult site = RunHhk2Html({"--site", (scratch / "site").string(), chm});
    EXPECT_EQ(site.status, 0) << site.err;
    for (const char *page : {"keywords.html", "contents.html", "index.html"})
        EXPECT_NE(test::ReadBytes(scratch / "site" / page).find(utf8), std::string::npos) << page;
}

// The references a crawler follows, resolved as the help viewer resolves them.
TEST(Sites, ReferencesResolveFromTheirPage) {
    // Hrefs are returned first and srcs after them, which is why b.gif comes last although it
    // stands second. Names in capitals, single quotes, no quotes, a line break before the
    // attribute and spaces around = are all accepted, while data-src and text outside a tag are
    // not references.
    EXPECT_EQ(PageReferences("<a HREF=\"a.htm\"><img src='b.gif'><link href=c.css>\n<a\nhref = \"d\">"
                             "<x data-src=\"no\"><p>href=\"no\"</p>"),
              (std::vector<std::string>{"a.htm", "c.css", "d", "b.gif"}));
    // Each row is the page, a reference on it, and the name expected. From t/a.htm,
    // ../img/L%4FGO.gif?v=1 goes up to the root, %4F becomes O and the query is dropped:
    // img/LOGO.gif. A lone ../b.htm in a.htm would climb above the root, so it has no name, like
    // other schemes and a bare fragment.
    const std::vector<std::tuple<const char *, const char *, std::optional<std::string>>> cases = {
        {"t/a.htm", "b.htm#x", "t/b.htm"},
        {"t/a.htm", "../img/L%4FGO.gif?v=1", "img/LOGO.gif"},
        {"t/a.htm", "/top.htm", "top.htm"},
        {"t/a.htm", "./x/../y.htm", "t/y.htm"},
        {"t/a.htm", "..\\b.htm", "b.htm"},
        {"a.htm", "ms-its:help.chm::/t/b.htm", "t/b.htm"},
        {"a.htm", "q&amp;a.htm", "q&a.htm"},
        {"a.htm", "../b.htm", std::nullopt},
        {"a.htm", "http://example.com/b.htm", std::nullopt},
        {"a.htm", "mailto:x@example.com", std::nullopt},
        {"a.htm", "#top", std::nullopt},
    };
    for (const auto &[from, reference, expected] : cases)
        EXPECT_EQ(ReferencedName(from, reference), expected) << from << " " << reference;
}

// Runs three times into one folder, and each step builds on the last: a file already there, the
// same with --force, then the help itself under one of its own names.
TEST(Sites, FilesInTheFolderStayUnlessForcedAndTheHelpNever) {
    test::TempFolder scratch;
    const std::string chm = scratch.Write("book.chm", test::ReadBytes(test::ChmFixture("lexicon.chm")));
    const fs::path site = scratch / "site";
    fs::create_directories(site / "pages");
    test::WriteBytes(site / "pages/alpha.htm", "mine");
    // The clash is with a single file among many, yet the tree afterwards holds just that file.
    // This shows that the names are checked before the first file is written.
    const RunResult refused = RunHhk2Html({"--site", site.string(), chm});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "hhk2html: " + (site / "pages/alpha.htm").string() + ": File exists (--force replaces it)\n");
    EXPECT_EQ(Tree(site), (std::set<std::string>{"pages", "pages/alpha.htm"}));

    const RunResult forced = RunHhk2Html({"--site", site.string(), "--force", chm});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(test::ReadBytes(site / "pages/alpha.htm"), "mine");

    // The compiled file itself, under a name of the help: never replaced, --force or not.
    fs::remove(site / "lexicon.hhc");
    // A hard link is the same file under a second path, so comparing paths would not reveal it,
    // and writing through it would destroy the help during reading. The forced run had created
    // lexicon.hhc, and link fails on an existing name, hence the removal first.
    ASSERT_EQ(::link(chm.c_str(), (site / "lexicon.hhc").c_str()), 0);
    // Taken after the link is made, so the comparison at the end covers the linked name as well.
    const std::set<std::string> before = Tree(site);
    const RunResult kept = RunHhk2Html({"--site", site.string(), "--force", chm});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "hhk2html: " + (site / "lexicon.hhc").string() +
                            ": would replace the compiled help file being read; nothing written\n");
    // Compared with the fixture, since the scratch copy is the file at risk and could not vouch
    // for itself.
    EXPECT_EQ(test::ReadBytes(chm), test::ReadBytes(test::ChmFixture("lexicon.chm")));
    EXPECT_EQ(Tree(site), before);
}

// reason is the message without its "hhk2html: PATH: " start and without the line end. The test
// compares it with the whole of standard error, so a second message would fail.
struct HostileCase {
    const char *name;
    std::function<std::string()> bytes;
    std::string reason;
};
void PrintTo(const HostileCase &c, std::ostream *out) {
    *out << c.name;
}

// A sound index with one keyword leading to a.htm, so that a case fails because of what is added
// to the help and not for lack of an index.
const std::string kIndex =
    "<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
    "<param name=\"Local\" value=\"a.htm\"></OBJECT></UL>";

// Returns a builder that holds copies of its arguments, because they are temporaries of the table
// and gone by the time a test calls it. The layout lets a case damage the container itself and not
// its entries.
std::function<std::string()> WithEntries(std::vector<test::ChmEntry> more, test::ChmLayout layout = {}) {
    return [=] {
        std::vector<test::ChmEntry> entries{{"/a.htm", "a", {}}, {"/k.hhk", kIndex, {}}};
        // The extra entries follow two good ones, so a run that wrote files while still checking
        // would leave a.htm behind and be noticed.
        entries.insert(entries.end(), more.begin(), more.end());
        return test::BuildChm(entries, layout);
    };
}

class HostileSite : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileSite, FailsWithTheFolderAsItWas) {
    const HostileCase &c = GetParam();
    test::TempFolder scratch;
    const std::string chm = scratch.Write("book.chm", c.bytes());
    const fs::path site = scratch / "site";
    fs::create_directories(site);
    // A file that belongs to no help, to show that a failed run neither clears the folder nor
    // touches what was in it.
    test::WriteBytes(site / "kept.htm", "kept");
    // Taken from the scratch folder and not from site: the entry /../evil.htm would land beside
    // site, where a walk of site alone would miss it.
    const std::set<std::string> before = Tree(scratch.Path());
    const RunResult result = RunHhk2Html({"--site", site.string(), chm});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "hhk2html: " + chm + ": " + c.reason + "\n");
    EXPECT_EQ(Tree(scratch.Path()), before);
    EXPECT_EQ(test::ReadBytes(site / "kept.htm"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileSite,
    testing::Values(
        HostileCase{"dot_dot", WithEntries({{"/../evil.htm", "x", {}}}),
                    "unsafe entry name '../evil.htm'; nothing written"},
        HostileCase{"absolute", WithEntries({{"//tmp/evil.htm", "x", {}}}),
                    "unsafe entry name '/tmp/evil.htm'; nothing written"},
        HostileCase{"stored_twice", WithEntries({{"/b.htm", "1", {}}, {"/b.htm", "2", {}}}),
                    "damaged compiled help file ('b.htm' is stored twice); nothing written"},
        HostileCase{"file_and_folder", WithEntries({{"/b", "1", {}}, {"/b/c.htm", "2", {}}}),
                    "damaged compiled help file ('b' is both a file and a folder); nothing written"},
        HostileCase{"directory_past_the_file", WithEntries({}, {.chunkCount = 5000}),
                    "damaged compiled help file (bad directory)"},
        HostileCase{"listing_chain_that_loops",
                    [] {
                        std::string bytes = test::ReadBytes(test::ChmFixture("garden.chm"));
                        // Both names are 10 characters long, so no offset in the file moves and
                        // the table is simply not found under its name.
                        bytes.replace(bytes.find("ResetTable"), 10, "ResetTablf");
                        // The listing chunk's next chunk: itself.
                        bytes.replace(bytes.find("PMGL") + 0x10, 4, std::string(4, '\0'));
                        // With a zero as its next chunk, chunk 0 leads back to itself. Expecting
                        // the message about the missing tables means the walk through the listing
                        // has to end and the lookup has to go on, not hang.
                        return bytes;
                    },
                    "damaged compiled help file (its compression tables are missing)"},
        HostileCase{"size_past_the_end", WithEntries({{"/z.htm", "x", 5000}}),
                    "truncated compiled help file ('z.htm' runs past its end)"},
        HostileCase{"truncated",
                    [] { return test::ReadBytes(test::ChmFixture("garden.chm")).substr(0, 9000); },
                    "truncated compiled help file ('topics/welcome.htm' runs past its end)"}),
    [](const testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

// A help holding a file named like itself, written with --force into the folder it lies in.
TEST(Sites, RefusesAFolderHoldingTheHelp) {
    // Here the output folder is the scratch folder itself, and the help holds an entry with the
    // name of its own file. Writing that entry would replace the help being read.
    test::TempFolder scratch;
    const std::string chm =
        scratch.Write("book.chm", test::BuildChm({{"/a.htm", "a", {}}, {"/book.chm", "not the help", {}}}));
    const std::set<std::string> before = Tree(scratch.Path());
    const RunResult result = RunHhk2Html({"--site", scratch.Path().string(), "--force", chm});
    EXPECT_EQ(result.status, 1);
    // The message names the folder and not the help, as the remedy is to choose another folder;
    // --force does not lift the refusal.
    EXPECT_EQ(result.err,
              "hhk2html: " + scratch.Path().string() +
                  ": holds the compiled help file being read; choose another folder; nothing written\n");
    EXPECT_EQ(Tree(scratch.Path()), before);
    EXPECT_NE(test::ReadBytes(chm), "not the help");
}

TEST(Sites, OptionsThatDoNotGoWithIt) {
    const std::string chm = test::ChmFixture("lexicon.chm");
    // The third argument of each list is the one that does not go with --site, and it labels a
    // failure. The last list reads the help from standard input, which a site cannot be made from.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--site", "s", "-o", "x.html", chm},
                                                 {"--site", "s", "--topics", "t", chm},
                                                 {"--site", "s", "--contents", chm},
                                                 {"--site", "s", "--reader=exact", chm},
                                                 {"--site", "s", "-"}}) {
        const RunResult result = RunHhk2Html(args);
        EXPECT_EQ(result.status, 2) << args[2];
        // The folder s is relative to the directory the tests run in. It must not appear, so the
        // options are refused before any folder is created; an s already lying there would fail
        // this check.
        EXPECT_FALSE(fs::exists("s"));
    }
}

}  // namespace
}  // namespace quorvel::chm
