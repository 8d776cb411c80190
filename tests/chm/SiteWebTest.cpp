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

constexpr const char *kHarness = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>harness</title></head><body>
<pre id="out"></pre>
<script>
const pages = PAGES;
const out = [];
(async () => {
  for (const width of [1000, 400]) for (const page of pages) {
    const frame = document.createElement('iframe');
    frame.style.width = width + 'px'; frame.style.height = '800px'; frame.style.border = '0';
    await new Promise(done => { frame.onload = done; frame.src = page; document.body.appendChild(frame); });
    const d = frame.contentDocument;
    for (const book of d.querySelectorAll('details')) book.open = true;
    const links = d.querySelectorAll('a[href]').length;
    out.push('PAGE ' + width + ' ' + page + ' ' + (d.querySelector('h1') || {}).textContent + ' links ' + (links > 0));
    if (d.documentElement.scrollWidth > width) out.push('WIDE ' + width + ' ' + page + ' ' + d.documentElement.scrollWidth);
    const main = d.querySelector('.columns > main'), nav = d.querySelector('.columns > nav');
    if (main && nav) {
      const m = main.getBoundingClientRect(), n = nav.getBoundingClientRect();
      out.push('START ' + width + ' ' + page + ' ' +
               (n.right <= m.left ? 'beside' : m.bottom <= n.top ? 'below' : 'overlapping'));
    }
    frame.remove();
  }
  document.getElementById('out').textContent = out.join('\n') + '\nEND\n';
})();
</script></body></html>
)";

TEST(SiteWeb, StartContentsAndIndexReadInChromiumAt1000And400Pixels) {
    const std::string chromium = test::ChromiumPath();
    if (chromium.empty()) return test::RequireOrSkip("Chromium");
    test::TempFolder folder;
    const fs::path site = folder / "site";
    const test::RunResult result =
        test::RunHhk2Html({"--site", site.string(), test::ChmFixture("harbour.chm")});
    ASSERT_EQ(result.status, 0) << result.err;
    folder.Write("harness.html", [] {
        std::string harness = kHarness;
        harness.replace(harness.find("PAGES"), 5,
                        "['site/start.html','site/contents.html','site/keywords-2.html']");
        return harness;
    }());
    const std::string dom = test::DumpDom(chromium, folder / "harness.html", folder / "profile",
                                          {"--allow-file-access-from-files --window-size=1200,900", 20000});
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
