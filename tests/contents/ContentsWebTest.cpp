// The html5 contents pages as their readers meet them: tidy's HTML5 check has nothing to say, and in
// headless Chromium at 1000 and 400 px, with every book opened, the entries read as decoded text in
// the file's order and nothing is wider than the screen. One Chromium run loads every page.
#include <gtest/gtest.h>

#include <sstream>

#include "Chromium.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"

namespace quorvel::contents {
namespace {

namespace fs = std::filesystem;

// Twenty books deep, the last holding a name with no place to break.
std::string DeepContents() {
    std::string hhc, close;
    for (int level = 1; level <= 20; ++level) {
        hhc += "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Level " +
               std::to_string(level) + "\"></OBJECT>";
        close += "</UL>";
    }
    return hhc + "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" +
           std::string(300, 'W') + "\"><param name=\"Local\" value=\"w.htm\"></OBJECT></UL>" + close;
}

struct WebCase {
    std::string name;
    std::vector<std::string> args;
    std::string firstEntries;  // the text of the first entries, in order, joined by " | "
};

std::vector<WebCase> Cases(const test::TempFolder &folder) {
    const std::string fixtures = QUORVEL_CHM_FIXTURES;
    return {
        // A book with a page of its own is a summary of its name alone (a link inside the summary would
        // be a control inside a control), its page the book's first entry.
        {"lexicon",
         {fixtures + "/lexicon.chm"},
         "Start | Letters | Beta | Alpha | Deeper | Deeper | Gamma & more"},
        {"primer",
         {fixtures + "/primer.chm"},
         "\xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81\xE3\x81\xAB | \xE7\xAC\xAC"
         "1\xE7\xAB\xA0"},
        {"deep", {folder.Write("deep.hhc", DeepContents())}, "Level 1 | Level 2 | Level 3"},
    };
}

// Opens every book and writes the first entries a reader meets, and anything wider than the screen.
constexpr const char *kPerPage = R"(
    for (const book of d.querySelectorAll('details')) book.open = true;
    const entries = [...d.querySelectorAll('.contents li')].slice(0, 7)
        .map(li => (li.querySelector(':scope > details > summary') || li).textContent.trim());
    out.push('PAGE ' + width + ' ' + page + ' ' + entries.join(' | '));
    if (d.documentElement.scrollWidth > width) out.push('WIDE ' + page + ' ' + d.documentElement.scrollWidth);)";

TEST(ContentsWeb, PassesTidyAndReadsInChromiumAt1000And400Pixels) {
    if (!test::IsInstalled("/usr/bin/tidy")) return test::RequireOrSkip("tidy");
    const std::string chromium = test::ChromiumPath();
    if (chromium.empty()) return test::RequireOrSkip("Chromium");
    test::TempFolder folder;
    const std::vector<WebCase> cases = Cases(folder);
    std::string list = "[";
    for (const WebCase &c : cases) {
        const fs::path page = folder / (c.name + ".html");
        std::vector<std::string> args{"--contents", "--format=html5", "-t", c.name, "-o", page.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::RunResult result = test::RunHhk2Html(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(test::CommandOutput("/usr/bin/tidy -q -e -utf8 '" + page.string() + "' 2>&1"), "")
            << c.name;
        list.append("'").append(page.filename().string()).append("',");
    }
    std::string dom =
        test::ReadFramesInChromium(chromium, folder.Path(), {.pages = list + "]", .perPage = kPerPage});
    for (std::size_t at; (at = dom.find("&amp;")) != std::string::npos;) dom.erase(at + 1, 4);
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("\nWIDE "), std::string::npos) << dom;
    for (const char *width : {"1000", "400"}) {
        for (const WebCase &c : cases) {
            const std::string line = std::string("PAGE ") + width + " " + c.name + ".html " + c.firstEntries;
            EXPECT_NE(dom.find(line), std::string::npos) << line << "\n" << dom;
        }
    }
}

}  // namespace
}  // namespace quorvel::contents
