// One frame for every web page Quorvel writes (the keyword page, the contents page, a site's start page):
// the same doctype, lang, Content-Security-Policy, viewport, base style and header with the links
// between a site's pages, so that moving from one to another keeps the reader's bearings. A page gives
// its own style sheets and scripts; the policy allows exactly those and the frame's, by their SHA-256
// hashes, and nothing else, so no text of an index can run or restyle a page even if it escaped its
// escaping.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

// The lang of a page whose text says nothing of its language: undetermined, so that a screen reader
// keeps its reader's own voice rather than reading the text in a guessed one. A page always has a lang,
// which screen readers and translators rely on.
inline constexpr std::string_view kUnknownLanguage = "und";

// A link to another page of the site; the page being shown is marked as the current one.
struct FrameLink {
    std::string href;  // as it goes into the attribute, unescaped
    std::string text;  // plain text
    bool current = false;
};

struct PageFrame {
    std::string title;                    // plain text (UTF-8): the <title> and the heading
    std::optional<std::string> language;  // BCP 47; kUnknownLanguage when none
    // The page's own style sheets, after the frame's (colours for light and dark as --fg, --bg, --link,
    // --muted; the body's measure; the heading; the site's links; paper).
    std::vector<std::string_view> styles;
    std::vector<std::string_view> scripts;  // the page's own scripts, at the end of its body
    std::vector<FrameLink> siteLinks;       // shown under the heading; none outside a site
    std::string_view bodyClass;             // empty for none
};

// The frame's own style sheet, before a page's own.
std::string_view FrameStyle();

// The policy for <meta http-equiv="Content-Security-Policy">: the frame's and the page's style sheets
// and scripts by hash, nothing else from anywhere.
std::string FramePolicy(const PageFrame &frame);

// Everything up to the page's own content: doctype, head, <body>, and a <header> holding the heading
// and the site's links.
std::string FrameTop(const PageFrame &frame);

// The page's scripts and the end of the document.
std::string FrameBottom(const PageFrame &frame);

}  // namespace quorvel::html5
