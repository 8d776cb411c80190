// The contents page through hhk2html: a table of contents as a tree in its own order, from a compiled
// help file, a .hhc named as such, or standard input; in both forms; and files that hold none or several.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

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

}  // namespace
}  // namespace quorvel::contents
