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

private:
    // Values single-quoted or unquoted in the index may hold '"', which would end an href early.
    std::string_view AsAttribute(std::string_view value);

    PageLineSink &out_;
    const SeeAlsoAnchors &anchors_;
    std::set<std::string_view> placed_;  // ids already given to a heading
    std::string attribute_;
};

// Hands the input to the consumer from its start, each time it is called.
using ChunkSource = std::function<void(const ChunkConsumer &consume)>;

// Runs the scan passes needed to find which keywords cross-references lead to.
SeeAlsoAnchors FindSeeAlsoAnchors(const ChunkSource &source);

// An empty titleText gives the default title naming indexPath. warnings, when given, hears what was
// passed over. Read errors from source reach the caller.
void ConvertSitemap(const ChunkSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, SitemapWarningSink *warnings = nullptr);

std::string ConvertSitemapBytes(std::string_view indexBytes, std::string_view titleText,
                                std::string_view indexPath, SitemapWarningSink *warnings = nullptr);

// Reads the regular file at path (more than once when it holds cross-references). Throws IndexReadError.
void ConvertSitemapFile(const std::string &path, std::string_view titleText, std::string_view indexPath,
                        ByteSink &out, SitemapWarningSink *warnings = nullptr);

}  // namespace quorvel
