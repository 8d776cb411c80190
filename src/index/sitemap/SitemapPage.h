// The page the sitemap reader makes, and the whole conversion through it. The page keeps the frame,
// title line and line forms of the exact reader's page; a keyword with a page of its own is a link,
// deeper levels indent further, and See Also gives a line that links to the named keyword's heading.
//
// A cross-reference may name a keyword further down, so the heading must know before it is written
// that it will be linked to. The conversion therefore reads the input once more first when it holds a
// See Also at all (a byte search that stops at the first one tells); an index without one is read
// once, straight into the page.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "index/files/ByteSink.h"
#include "index/page/ClassicPage.h"
#include "index/page/PageWriter.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"

namespace quorvel {

// The keywords that cross-references lead to, each with the id its first heading carries.
class SeeAlsoAnchors {
public:
    // Gives ids k1, k2, ... in the order the keywords are added; adding one again changes nothing.
    void Add(std::string_view keyword);
    // Empty when no cross-reference leads to keyword.
    std::string_view Find(std::string_view keyword) const;
    bool Empty() const { return ids_.empty(); }

private:
    std::map<std::string, std::string, std::less<>> ids_;
};

class SitemapPageWriter final : public SitemapEntrySink {
public:
    SitemapPageWriter(PageLineSink &out, const SeeAlsoAnchors &anchors) : out_(out), anchors_(anchors) {}

    void OnEntry(const SitemapEntry &entry) override;

    // Entries that gave the page a keyword line.
    std::size_t EntriesShown() const { return entriesShown_; }

private:
    PageLineSink &out_;
    const SeeAlsoAnchors &anchors_;
    std::set<std::string_view> placed_;  // ids already given to a heading
    std::size_t entriesShown_ = 0;
};

// Reads the source for the keywords cross-references lead to: nothing when it holds no See Also.
SeeAlsoAnchors FindSeeAlsoAnchors(const IndexSource &source);

// An empty titleText gives the default title naming indexPath. warnings, when given, hears what was
// lost or recovered, that an index gave no entries, and what was passed over if it wants to. Read
// errors from source reach the caller.
void ConvertSitemap(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings = nullptr);

}  // namespace quorvel
