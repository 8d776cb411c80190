// The page invariant both fuzz targets check: every '<' and '>' on the page belongs to markup the page
// format writes itself, and no link target starts with a scheme that would run script.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "index/text/ByteScan.h"
#include "index/text/ScriptScheme.h"

namespace fuzzcheck {

inline void Check(bool ok, const char *target, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// A script scheme read plainly: letter case, blanks and controls aside, but no references decoded.
inline bool StartsWithScriptSchemePlainly(std::string_view href) {
    std::string plain;
    for (char c : href) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\t' || u == '\n' || u == '\r' || (plain.empty() && u <= 0x20)) continue;
        plain.push_back(static_cast<char>(std::tolower(u)));
        if (plain.size() == 11) break;
    }
    return plain.starts_with("javascript:") || plain.starts_with("vbscript:") || plain.starts_with("data:");
}

inline void CheckPageMarkup(std::string_view page, const char *target) {
    static constexpr std::string_view kTags[] = {
        "<html>",
        "</html>",
        "<body>",
        "</body>",
        R"(<p align="center">)",
        R"(<p align="left">)",
        R"(<font size="5">)",
        R"(<font size ="4">)",
        "</font>",
        "<b>",
        "</b>",
        "</a>",
        "</p>",
    };
    constexpr std::string_view kLink = R"(<a href=")", kNamed = R"(<p align="left" id="k)";
    std::size_t i = 0;
    while (i < page.size()) {
        const char c = page[i];
        Check(c != '>', target, "a '>' the page format did not write");
        if (c != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = page.substr(i);
        bool known = false;
        for (std::string_view tag : kTags) {
            if (rest.starts_with(tag)) {
                i += tag.size();
                known = true;
                break;
            }
        }
        if (known) continue;
        if (rest.starts_with(kLink)) {
            const std::size_t close = rest.find('"', kLink.size());
            Check(close != std::string_view::npos && rest.substr(close, 2) == "\">", target,
                  "an href left open");
            const std::string_view href = rest.substr(kLink.size(), close - kLink.size());
            Check(href.find_first_of("<>") == std::string_view::npos, target, "'<' or '>' inside an href");
            Check(!quorvel::IsScriptTarget(href) && !StartsWithScriptSchemePlainly(href), target,
                  "an href with a script scheme");
            i += close + 2;
            continue;
        }
        if (rest.starts_with(kNamed)) {
            std::size_t end = kNamed.size();
            while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
            Check(rest.substr(end, 2) == "\">", target, "a heading id that is not k and a number");
            i += end + 2;
            continue;
        }
        Check(false, target, "a '<' the page format did not write");
    }
}

// The page made again with the byte scans one byte at a time must be the same page: the vector path
// may never change a byte.
template <class MakePage>
void CheckScalarScanAgrees(const std::string &page, MakePage makePage, const char *target) {
    quorvel::UseScalarByteScan(true);
    const std::string scalarPage = makePage();
    quorvel::UseScalarByteScan(false);
    Check(scalarPage == page, target, "the one-byte scan gives a different page from the vector scan");
}

}  // namespace fuzzcheck
