// The contents page through hhk2html: a table of contents as a tree in its own order, from a compiled
// help file, a .hhc named as such, or standard input; in both forms; and files that hold none or several.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "BinaryIndexBuilder.h"
#include "ChmBuilder.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"

namespace quorvel::contents {
namespace {

using test::RunHhk2Html;
using test::RunResult;

std::string Fixture(const std::string &name) {
    return std::string(QUORVEL_CHM_FIXTURES) + "/" + name;
}

// The classic contents page titled "Contents", lines ending in CR LF.
std::string ClassicPage(std::initializer_list<std::string_view> lines) {
    std::string page =
        "<html>\r\n<body>\r\n\r\n<p align=\"center\"><font size=\"5\"><b>Contents</b></font></p>\r\n\r\n"
        "<ul class=\"contents\">\r\n";
    for (const std::string_view line : lines) page.append(line).append("\r\n");
    return page + "</ul>\r\n\r\n</body>\r\n</html>\r\n";
}

// Books with and without a page of their own, in the file's order (Beta before Alpha), a reference kept.
const std::string kLexiconPage = ClassicPage({
    "<li><a href=\"pages/start.htm\">Start</a></li>",
    "<li><details><summary>Letters</summary>",
    "<ul>",
    "<li><a href=\"pages/beta.htm\">Beta</a></li>",
    "<li><a href=\"pages/alpha.htm\">Alpha</a></li>",
    "<li><details><summary><a href=\"pages/gamma.htm\">Deeper</a></summary>",
    "<ul>",
    "<li><a href=\"pages/gamma.htm#more\">Gamma &amp; more</a></li>",
    "</ul>",
    "</details></li>",
    "</ul>",
    "</details></li>",
    "<li><a href=\"pages/start.htm#appendix\">Appendix</a></li>",
});

std::string Object(std::string_view name, std::string_view local = {}) {
    std::string object =
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + std::string(name) + "\">";
    if (!local.empty()) object += "<param name=\"Local\" value=\"" + std::string(local) + "\">";
    return object + "</OBJECT>";
}

struct ContentsCase {
    const char *name;
    std::vector<std::string> args;  // after -t Contents
    std::string input;
    std::string out;
    std::string err;
    int status = 0;
};
void PrintTo(const ContentsCase &c, std::ostream *out) {
    *out << c.name;
}

class ContentsPage : public testing::TestWithParam<ContentsCase> {};

TEST_P(ContentsPage, IsTheTreeInTheFilesOrder) {
    const ContentsCase &c = GetParam();
    // BOOK stands for a compiled file made of the case's input.
    test::TempFolder scratch;
    const std::string book = (scratch / "book.chm").string();
    std::vector<std::string> args{"-t", "Contents"};
    std::string input = c.input, err = c.err;
    for (const std::string &arg : c.args) {
        args.push_back(arg == "BOOK" ? book : arg);
        if (arg != "BOOK") continue;
        test::WriteBytes(book, std::exchange(input, {}));
        if (const std::size_t at = err.find("BOOK"); at != std::string::npos) err.replace(at, 4, book);
    }
    const RunResult result = RunHhk2Html(args, input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, err);
}

std::string TwoContents() {
    return test::BuildChm({{"/a.hhc", "<UL>" + Object("In a", "a.htm") + "</UL>", {}},
                           {"/b.hhc", "<UL>" + Object("In b", "b.htm") + "</UL>", {}}});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentsPage,
    testing::Values(
        ContentsCase{"compiled_file", {"--contents", Fixture("lexicon.chm")}, "", kLexiconPage, ""},
        ContentsCase{"hhc_known_by_its_name", {Fixture("lexicon/lexicon.hhc")}, "", kLexiconPage, ""},
        ContentsCase{"standard_input",
                     {"--contents", "-"},
                     test::ReadBytes(Fixture("lexicon/lexicon.hhc")),
                     kLexiconPage,
                     ""},
        ContentsCase{"compiled_file_on_standard_input",
                     {"--contents", "-"},
                     test::ReadBytes(Fixture("lexicon.chm")),
                     kLexiconPage,
                     ""},
        ContentsCase{"odd_nesting_markup_and_script",
                     {"--contents", "-"},
                     // A list opened twice, a book at the very end, markup in a name, a script link.
                     "<UL><UL>" + Object("Deep", "d.htm") + "</UL>" + Object("<b>Top</b>") + "<UL>" +
                         Object("Run", "javascript:alert(1)") + Object("Child", "c.htm") + "</UL></UL>",
                     ClassicPage({"<li><a href=\"d.htm\">Deep</a></li>",
                                  "<li><details><summary>&lt;b&gt;Top&lt;/b&gt;</summary>", "<ul>",
                                  "<li><a href=\"\">Run</a></li>", "<li><a href=\"c.htm\">Child</a></li>",
                                  "</ul>", "</details></li>"}),
                     ""},
        // Nothing of an entry is lost: further names and Locals are links of their own, told apart
        // from the entry; a nameless entry is named by its page.
        ContentsCase{
            "several_links_and_no_name",
            {"--contents", "-"},
            "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Pairs\">"
            "<param name=\"Local\" value=\"a.htm\"><param name=\"Name\" value=\"Second\">"
            "<param name=\"Local\" value=\"b.htm\"></OBJECT>"
            "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Two pages\">"
            "<param name=\"Local\" value=\"c.htm\"><param name=\"Local\" value=\"d.htm\"></OBJECT>" +
                Object("", "dir/e.htm#x") + "</UL>",
            ClassicPage({"<li><a href=\"a.htm\">Pairs</a> &middot; <a href=\"b.htm\">Second</a></li>",
                         "<li><a href=\"c.htm\">Two pages</a> &middot; <a href=\"d.htm\">d</a></li>",
                         "<li><a href=\"dir/e.htm#x\">e</a></li>"}),
            ""},
        ContentsCase{"no_entries",
                     {"--contents", "-"},
                     "<UL></UL>",
                     ClassicPage({}),
                     "hhk2html: -: no entries found; the page is empty\n"},
        ContentsCase{"several_none_named",
                     {"--contents", "BOOK"},
                     TwoContents(),
                     "",
                     "hhk2html: BOOK: holds several tables of contents and names none: a.hhc, b.hhc\n",
                     1},
        ContentsCase{"several_one_chosen",
                     {"--contents", "--index", "B.HHC", "BOOK"},
                     TwoContents(),
                     ClassicPage({"<li><a href=\"b.htm\">In b</a></li>"}),
                     ""},
        ContentsCase{"none_inside",
                     {"--contents", "BOOK"},
                     test::BuildChm({{"/a.htm", "a", {}}}),
                     "",
                     "hhk2html: BOOK: holds no table of contents (.hhc)\n",
                     1}),
    [](const testing::TestParamInfo<ContentsCase> &info) { return std::string(info.param.name); });

// A help with a title, a language and a topic table, its contents holding a nameless entry and one
// that leads off the computer.
std::string TitledHelp() {
    std::string system;
    const auto record = [&system](std::uint16_t code, const std::string &data) {
        test::PutLe(system, code, 2);
        test::PutLe(system, data.size(), 2);
        system += data;
    };
    test::PutLe(system, 3, 4);
    record(3, std::string("Fen & Marsh\0", 12));
    record(4, std::string("\x07\x04\0\0", 4));  // German
    std::vector<test::ChmEntry> entries = test::BuildTopicTable({{"Erste Schritte", "start.htm"}});
    entries.push_back({"/#SYSTEM", system, {}});
    entries.push_back({"/start.htm", "s", {}});
    entries.push_back({"/t.hhc",
                       "<UL>" + Object("", "start.htm") + Object("Fern", "ms-its:other.chm::/f.htm") +
                           Object("Hier", "ms-its:book.chm::/start.htm") + "</UL>",
                       {}});
    return test::BuildChm(entries);
}

// The web form of the contents page in the frame every web page shares: the language given, else the
// help's; the help's own title; entries named from the topic table; links only a computer has told.
TEST(ContentsPageHtml5, SpeaksTheHelpsLanguageAndKeepsEveryTarget) {
    test::TempFolder scratch;
    const std::string book = scratch.Write("book.chm", TitledHelp());
    const RunResult own = RunHhk2Html({"--contents", "--format=html5", book});
    EXPECT_EQ(own.status, 0) << own.err;
    for (const std::string piece :
         {"<html lang=\"de\">", "<title>Fen &amp; Marsh</title>", "<h1>Fen &amp; Marsh</h1>",
          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
          "style-src 'sha256-",
          "<li><a href=\"start.htm\">Erste Schritte</a></li>", "<li>Fern</li>",
          "<li><a href=\"start.htm\">Hier</a></li>"})
        EXPECT_NE(own.out.find(piece), std::string::npos) << piece << "\n" << own.out;
    EXPECT_EQ(own.err, "hhk2html: " + book +
                           ": 1 link leads to files only the contents' own computer has (a drive or network "
                           "path, file:, another compiled help file), shown without a link (--verbose lists "
                           "them)\n");
    const RunResult verbose = RunHhk2Html({"--contents", "--format=html5", "--verbose", book});
    EXPECT_NE(verbose.err.find(": not a link: ms-its:other.chm::/f.htm\n"), std::string::npos) << verbose.err;

    const RunResult french = RunHhk2Html({"--contents", "--format=html5", "--lang=fr", "-t", "Titre", book});
    EXPECT_NE(french.out.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_NE(french.out.find("<h1>Titre</h1>"), std::string::npos);
    // Nothing tells the language of a plain .hhc: undetermined.
    const RunResult plain =
        RunHhk2Html({"--contents", "--format=html5", "-"}, "<UL>" + Object("A", "a.htm") + "</UL>");
    EXPECT_TRUE(plain.out.starts_with("<!DOCTYPE html>\n<html lang=\"und\">\n")) << plain.out;
}

}  // namespace
}  // namespace quorvel::contents
