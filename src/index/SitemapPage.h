// The page the sitemap reader makes, and the whole conversion through it. The page keeps the frame,
// title line and line forms of the exact reader's page; a keyword with a page of its own is a link,
// deeper levels indent further, and See Also gives a line that links to the named keyword's heading.
//
// A cross-reference may name a keyword further down, so the heading must know before it is written
// that it will be linked to. The conversion therefore scans the input first when it holds a See Also
// at all, and only then; an index without one is read once, straight into the page.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "Convert.h"
#include "IndexFile.h"
#include "IndexPage.h"
#include "SitemapReader.h"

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

// Runs the scan passes needed to find which keywords cross-references lead to.
SeeAlsoAnchors FindSeeAlsoAnchors(const ChunkSource &source);

// An empty titleText gives the default title naming indexPath. warnings, when given, hears what was
// lost or recovered, that an index gave no entries, and what was passed over if it wants to. Read
// errors from source reach the caller.
void ConvertSitemap(const ChunkSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings = nullptr);

std::string ConvertSitemapBytes(std::string_view indexBytes, std::string_view titleText,
                                std::string_view indexPath, WarningSink *warnings = nullptr);

// Reads the regular file at path (more than once when it holds cross-references or markup left
// open). Throws IndexReadError.
void ConvertSitemapFile(const std::string &path, std::string_view titleText, std::string_view indexPath,
                        ByteSink &out, WarningSink *warnings = nullptr);

}  // namespace quorvel
