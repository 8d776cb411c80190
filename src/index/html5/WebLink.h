// Links of an index made to work on a web server: the index was written for a help viewer on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::html5 {

// The href for a target (decoded text, UTF-8), or nothing when it must not be a link: empty, a help
// file's own address with no page in it, or a scheme that runs script (javascript:, vbscript:, data:,
// read as a browser reads it: blanks and controls before it passed over, tabs and line breaks dropped,
// any letter case). Backslashes become slashes; mk:@MSITStore:FILE::/PAGE, ms-its:FILE::/PAGE and
// its:FILE::/PAGE become the relative PAGE; spaces, non-ASCII (as UTF-8) and what a URL may not hold
// are percent-encoded. Not yet escaped for an attribute.
std::optional<std::string> WebHref(std::string_view target);
// The same into href, which keeps its room; false (href unspecified) where WebHref gives nothing.
bool AssignWebHref(std::string_view target, std::string &href);

// Whether a target can only work on the machine that wrote the index, never from a web server: a
// drive or network path (C:\..., \\server\...), a file: URL, or a page inside a compiled help file
// other than ownHelpFile (the file name of the compiled file the index comes from; empty for an index
// file, whose help file addresses are taken to mean the file its topics were written out from).
bool OnlyWorksLocally(std::string_view target, std::string_view ownHelpFile);

// The page a target leads to inside its help file or its folder, as stored there: the PAGE of a help
// file's FILE::/PAGE address, any other relative target as it is; with slashes for backslashes and
// without a leading slash, #fragment or ?query. Empty for a target with a scheme, a drive or network
// path, or no page.
std::string LocalPage(std::string_view target);

// A topic title that is only its link (Sphinx writes "[0] library/os.html#index-2" for the further
// links of a keyword) shown as the page name ("os"); any other title as it is.
std::string_view ReadableTitle(std::string_view title);

}  // namespace quorvel::html5
