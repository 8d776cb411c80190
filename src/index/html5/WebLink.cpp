/*
 * Turns the targets of a help index into links a browser can follow, and cuts page names and
 * readable titles out of them. AssignWebHref does the work for WebHref: a plain relative path is
 * copied as it is, while other targets are cleaned, screened for script and percent-encoded, in
 * that order. The two byte tables steer this, one choosing the short way and the other what is
 * encoded. HelpFileScheme and PageInHelpFile take a help file's address apart, both for the href
 * and for LocalPage. No state is kept between calls.
 */
#include "index/html5/WebLink.h"

#include <algorithm>
#include <array>

#include "index/text/Ascii.h"
#include "index/text/ScriptScheme.h"

namespace quorvel::html5 {

namespace {

// prefix must be in lower case, since only text is folded.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Bytes a URL written in a page should not hold as they are.
constexpr std::array<bool, 256> kNeedsPercent = [] {
    std::array<bool, 256> table{};
    // From 0x7F up each byte is encoded by itself, so a two-byte UTF-8 character such as C3 A9
    // becomes %C3%A9.
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = c <= 0x20 || c >= 0x7F;
    for (const char c : {'"', '<', '>', '`', '{', '}', '|', '^'}) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool NeedsPercent(unsigned char c) {
    return kNeedsPercent[c];
}

// Bytes after which a target is not a plain relative path, taken as it is: those, and the ones that
// start a scheme, a fragment, a reference or a Windows path.
constexpr std::array<bool, 256> kNotPlain = [] {
    // Has to cover everything AssignWebHref's loop would change, because a target without these
    // bytes skips that loop. ':' matters most: the script check is skipped too, and a scheme
    // cannot do without its colon.
    std::array<bool, 256> table = kNeedsPercent;
    for (const char c : {'\\', '%', ':', '#'}) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// In lower case for StartsWithFolded. None is the start of another, so their order does not
// matter.
constexpr std::string_view kHelpFileSchemes[] = {"mk:@msitstore:", "ms-its:", "its:"};

// The scheme of a help file's own address that target starts with, or empty.
std::string_view HelpFileScheme(std::string_view target) {
    for (const std::string_view scheme : kHelpFileSchemes) {
        if (StartsWithFolded(target, scheme)) return scheme;
    }
    return {};
}

// The page of a help file's FILE::/PAGE address, slashes before it passed over; nothing when it has no
// "::".
std::optional<std::string_view> PageInHelpFile(std::string_view target) {
    const std::size_t page = target.find("::");
    if (page == std::string_view::npos) return std::nullopt;
    // "its:book.chm::/a.htm" gives "a.htm", and "its:book.chm::/" gives an empty page rather than
    // nothing, so callers that need a page test for both.
    target.remove_prefix(page + 2);
    while (!target.empty() && (target.front() == '/' || target.front() == '\\')) target.remove_prefix(1);
    return target;
}

}  // namespace

bool OnlyWorksLocally(std::string_view target, std::string_view ownHelpFile) {
    while (!target.empty() && static_cast<unsigned char>(target.front()) <= 0x20) target.remove_prefix(1);
    const auto drive = [](std::string_view t) {
        // The slash is required, so "a:b" is not taken for a drive path.
        return t.size() >= 3 && IsAsciiAlpha(t[0]) && t[1] == ':' && (t[2] == '\\' || t[2] == '/');
    };
    if (drive(target) || target.starts_with("\\\\") || StartsWithFolded(target, "file:")) return true;
    const std::string_view helpFile = HelpFileScheme(target);
    if (helpFile.empty()) return false;
    const std::size_t page = target.find("::");
    // Without a page part or a name to compare with, the address is not counted as local.
    if (page == std::string_view::npos || ownHelpFile.empty()) return false;
    const std::string_view file = target.substr(helpFile.size(), page - helpFile.size());
    // Only the file names are compared: "ms-its:C:\docs\book.chm::/a.htm" matches an ownHelpFile
    // of "D:\book.chm", whatever the folders and letter case.
    return !EqualsAsciiFolded(BaseName(file), BaseName(ownHelpFile));
}

std::optional<std::string> WebHref(std::string_view target) {
    std::string href;
    if (!AssignWebHref(target, href)) return std::nullopt;
    return href;
}

bool AssignWebHref(std::string_view target, std::string &href) {
    // Most targets are plain relative paths that need nothing.
    const bool plain = !target.empty() && std::none_of(target.begin(), target.end(), [](char c) {
        return kNotPlain[static_cast<unsigned char>(c)];
    });
    if (plain) {
        href.assign(target);
        return true;
    }
    std::string url;
    // Browsers drop tabs and line breaks anywhere in a URL, so they must go before the script
    // check; otherwise a scheme split by a tab would get past it and still run.
    for (const char c : target) {
        if (c != '\t' && c != '\n' && c != '\r') url += c;
    }
    std::size_t first = 0;
    while (first < url.size() && static_cast<unsigned char>(url[first]) <= 0x20) ++first;
    std::size_t last = url.size();
    while (last > first && static_cast<unsigned char>(url[last - 1]) <= 0x20) --last;
    // A view into url, which therefore has to stay unchanged until the loop below is done. A
    // target of blanks alone ends up empty here and is refused.
    std::string_view rest = std::string_view(url).substr(first, last - first);
    if (rest.empty() || IsScriptUrl(rest)) return false;

    if (!HelpFileScheme(rest).empty()) {
        const std::optional<std::string_view> page = PageInHelpFile(rest);
        // The check above saw only the outer scheme, and the page becomes the whole href, so a
        // script scheme after "::/" has to be caught here.
        if (!page || page->empty() || IsScriptUrl(*page)) return false;
        rest = *page;
    }

    static constexpr char kHex[] = "0123456789ABCDEF";
    href.clear();
    href.reserve(rest.size());
    bool fragment = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto c = static_cast<unsigned char>(rest[i]);
        // A '%' that already starts an escape is kept, so nothing is encoded twice: "a%20b" stays,
        // while "50%" becomes "50%25".
        const bool strayPercent = c == '%' && !(i + 2 < rest.size() && IsAsciiHexDigit(rest[i + 1]) &&
                                                IsAsciiHexDigit(rest[i + 2]));
        if (c == '\\') {
            href += '/';
        } else if (NeedsPercent(c) || strayPercent || (c == '#' && fragment)) {
            href += '%';
            href += kHex[c >> 4];
            href += kHex[c & 0xF];
        } else {
            fragment = fragment || c == '#';
            href += static_cast<char>(c);
        }
    }
    return true;
}

std::string LocalPage(std::string_view target) {
    while (!target.empty() && static_cast<unsigned char>(target.front()) <= 0x20) target.remove_prefix(1);
    if (!HelpFileScheme(target).empty()) {
        // An address without "::" becomes an empty target and so an empty page.
        target = PageInHelpFile(target).value_or(std::string_view());
    } else {
        // A scheme (letters, then ':' before any slash) or a drive letter leads elsewhere.
        const std::size_t colon = target.find(':');
        // With no slash at all find_first_of gives npos, the largest value, so the colon in
        // "mailto:x" counts as coming first; the one in "a/b:c" does not, and that path is kept.
        if (colon != std::string_view::npos && colon < target.find_first_of("/\\")) return {};
        if (target.starts_with("\\\\") || target.starts_with("//")) return {};
    }
    // Cut before slashes are touched; a target that is only "#top" leaves no page. Percent escapes
    // stay as written.
    target = target.substr(0, target.find_first_of("#?"));
    std::string page(target);
    std::replace(page.begin(), page.end(), '\\', '/');
    const std::size_t first = page.find_first_not_of('/');
    return first == std::string::npos ? std::string() : page.substr(first);
}

std::string_view ReadableTitle(std::string_view title) {
    if (title.size() < 4 || title[0] != '[') return title;
    std::size_t i = 1;
    while (i < title.size() && title[i] >= '0' && title[i] <= '9') ++i;
    // i is 1 when no digit followed the bracket. The form has to be exact: bracket, digits,
    // bracket, one space.
    if (i == 1 || i + 1 >= title.size() || title[i] != ']' || title[i + 1] != ' ') return title;
    std::string_view link = title.substr(i + 2);
    // A space in the rest marks real words, so "[1] Getting started" is returned whole.
    if (link.empty() || link.find(' ') != std::string_view::npos) return title;
    link = link.substr(0, link.find_first_of("#?"));
    const std::size_t slash = link.find_last_of("/\\");
    if (slash != std::string_view::npos) link.remove_prefix(slash + 1);
    const std::size_t dot = link.rfind('.');
    // A dot in first place is part of the name, not the start of an extension.
    if (dot != std::string_view::npos && dot > 0) link = link.substr(0, dot);
    // "[0] #a" has no page name left, so the full title is shown instead of nothing. Either way
    // the result is a view into title's bytes.
    return link.empty() ? title : link;
}

}  // namespace quorvel::html5
