/*
 * Builds the shared shell of a page as strings: FrameTop gives everything up to the end of the
 * header, the caller puts its own content after it, and FrameBottom adds the scripts and closes
 * the document. Both need the same frame, because the policy written at the top already holds the
 * hashes of the scripts that come at the bottom.
 */
#include "index/html5/PageFrame.h"

#include "index/html5/PageWords.h"
#include "index/html5/Sha256.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::html5 {

namespace {

// The site's links read as a row of words on any width; the current page is plain text in weight.
constexpr std::string_view kStyle =
    "\n:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fff;--link:#0b57d0;--muted:#6b6b6b}\n"
    "@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#141414;--link:#8ab4f8;--muted:#9a9a9a}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0 auto;max-width:52rem;padding:0 1rem 3rem;color:var(--fg);background:var(--bg);"
    "font:1rem/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;overflow-wrap:anywhere}\n"
    "h1{font-size:1.5rem;line-height:1.25;margin:1.25rem 0 .5rem}\n"
    "a{color:var(--link)}\n"
    "nav.site{margin:0 0 1rem}\n"
    "nav.site ul{display:flex;flex-wrap:wrap;gap:.25rem 1.25rem;list-style:none;margin:0;padding:0}\n"
    "nav.site a[aria-current]{color:inherit;font-weight:600;text-decoration:none}\n"
    "@media print{nav.site{display:none}body{max-width:none;padding:0;color:#000;background:#fff}"
    "a{color:inherit}}\n";

void AppendHashes(std::string &policy, const std::vector<std::string_view> &pieces) {
    // An empty list still needs a source, so a page without scripts gets "script-src 'none'".
    if (pieces.empty()) {
        policy += " 'none'";
        return;
    }
    for (const std::string_view piece : pieces) {
        // The hash covers the exact bytes between the element's tags, so FrameTop and FrameBottom
        // write each piece unchanged, with no added line break inside the element; one extra byte
        // and the browser would refuse it.
        const auto hash = Base64(Sha256(piece));
        policy.append(" 'sha256-").append(hash.data(), hash.size()).append("'");
    }
}

// Used for the policy as well as for the style elements, so the two lists stay equal. The views
// point into the caller's text, which has to outlive them.
std::vector<std::string_view> StylesOf(const PageFrame &frame) {
    std::vector<std::string_view> styles{kStyle};
    styles.insert(styles.end(), frame.styles.begin(), frame.styles.end());
    return styles;
}

}  // namespace

std::string_view FrameStyle() {
    return kStyle;
}

std::string FramePolicy(const PageFrame &frame) {
    std::string policy = "default-src 'none'; script-src";
    AppendHashes(policy, frame.scripts);
    policy += "; style-src";
    AppendHashes(policy, StylesOf(frame));
    return policy + "; base-uri 'none'; form-action 'none'";
}

std::string FrameTop(const PageFrame &frame) {
    std::string top = "<!DOCTYPE html>\n<html lang=\"";
    top += HtmlEscaped(frame.language.value_or(std::string(kUnknownLanguage)), true);
    // The charset comes before the policy, which grows with every hash, since browsers look for it
    // only in the first 1024 bytes. The policy in turn precedes the style elements, as a policy in
    // a meta element does not govern what stands before it.
    top += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" content=\"";
    top += HtmlEscaped(FramePolicy(frame), true);
    top += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    top += HtmlEscaped(frame.title, false);
    top += "</title>\n";
    for (const std::string_view style : StylesOf(frame))
        top.append("<style>").append(style).append("</style>\n");
    top += "</head>\n";
    if (frame.bodyClass.empty())
        top += "<body>\n";
    else
        top.append("<body class=\"").append(HtmlEscaped(frame.bodyClass, true)).append("\">\n");
    top.append("<header>\n<h1>").append(HtmlEscaped(frame.title, false)).append("</h1>\n");
    if (!frame.siteLinks.empty()) {
        top += "<nav class=\"site\" aria-label=\"";
        // A language without a row in the word table gets an English label here, though lang still
        // names the page's own language.
        top += HtmlEscaped(PageWordsFor(frame.language.value_or("")).site, true);
        top += "\">\n<ul>\n";
        for (const FrameLink &link : frame.siteLinks) {
            top.append("<li><a href=\"").append(HtmlEscaped(link.href, true)).append("\"");
            if (link.current) top += " aria-current=\"page\"";
            top.append(">").append(HtmlEscaped(link.text, false)).append("</a></li>\n");
        }
        top += "</ul>\n</nav>\n";
    }
    return top + "</header>\n";
}

std::string FrameBottom(const PageFrame &frame) {
    std::string bottom;
    // Scripts go out unescaped, as HTML decodes no references inside them, so a script must not
    // contain its own closing tag.
    for (const std::string_view script : frame.scripts)
        bottom.append("<script>").append(script).append("</script>\n");
    return bottom + "</body>\n</html>\n";
}

}  // namespace quorvel::html5
