// Sites as their readers meet them: in headless Chromium at 1000 and 400 px the start page, the
// contents and the keyword index load, nothing is wider than the screen, and the start page shows the
// contents beside the way into the help on a desktop, below it on a phone. One Chromium run loads
// every page.
#include <gtest/gtest.h>

#include "Chromium.h"
#include "RunHhk2Html.h"
#include "TestFiles.h"

namespace quorvel::chm {
namespace {

namespace fs = std::filesystem;

// What each page shows: its heading, whether it has links, whether it is wider than the screen, and
// where the start page puts the contents.
constexpr const char *kPerPage = R"(
    for (const book of d.querySelectorAll('details')) book.open = true;
    const links = d.querySelectorAll('a[href]').length;
    out.push('PAGE ' + width + ' ' + page + ' ' + (d.querySelector('h1') || {}).textContent + ' links ' + (links > 0));
    if (d.documentElement.scrollWidth > width) out.push('WIDE ' + width + ' ' + page + ' ' + d.documentElement.scrollWidth);
    const main = d.querySelector('.columns > main'), nav = d.querySelector('.columns > nav');
    if (main && nav) {
      const m = main.getBoundingClientRect(), n = nav.getBoundingClientRect();
      out.push('START ' + width + ' ' + page + ' ' +
               (n.right <= m.left ? 'beside' : m.bottom <= n.top ? 'below' : 'overlapping'));
    })";

TEST(SiteWeb, StartContentsAndIndexReadInChromiumAt1000And400Pixels) {
    const std::string chromium = test::ChromiumPath();
    if (chromium.empty()) return test::RequireOrSkip("Chromium");
    test::TempFolder folder;
    const fs::path site = folder / "site";
    const test::RunResult result =
        test::RunHhk2Html({"--site", site.string(), test::ChmFixture("harbour.chm")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string dom = test::ReadFramesInChromium(
        chromium, folder.Path(),
        {.pages = "['site/start.html','site/contents.html','site/keywords-2.html']", .perPage = kPerPage});
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("\nWIDE "), std::string::npos) << dom;
    for (const std::string line : {"PAGE 1000 site/start.html Harbour Guide links true",
                                   "PAGE 400 site/start.html Harbour Guide links true",
                                   "PAGE 1000 site/contents.html Contents: Harbour Guide links true",
                                   "PAGE 400 site/keywords-2.html Index: Harbour Guide links true",
                                   "START 1000 site/start.html beside", "START 400 site/start.html below"})
        EXPECT_NE(dom.find(line), std::string::npos) << line << "\n" << dom;
}

}  // namespace
}  // namespace quorvel::chm
