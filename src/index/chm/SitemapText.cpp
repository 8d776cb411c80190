/*
 * Builds the index as one growing string, with depth_ counting the open lists and inObject_
 * telling whether an object still lacks its end tag. Keyword leaves its object open, so the
 * parameters added after it land there until the next Keyword or Finish ends it. Finish comes last
 * and is followed by one more Take.
 */
#include "index/chm/SitemapText.h"

#include <algorithm>
#include <utility>

namespace quorvel::chm {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

SitemapText::SitemapText() {
    out_ =
        "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
        "<meta name=\"GENERATOR\" content=\"Quorvel\">\r\n<!-- Sitemap 1.0 -->\r\n</HEAD><BODY>\r\n";
}

void SitemapText::Keyword(std::size_t level, std::string_view text) {
    EndObject();
    // Right after a first keyword at level 0, depth_ is 1, so level 3 becomes 1 and a single Open
    // below is enough.
    level = std::min(level, depth_);
    while (depth_ > level + 1) Close();
    if (depth_ < level + 1) Open();
    out_.append(depth_, '\t');
    out_ += "<LI> <OBJECT type=\"text/sitemap\">";
    out_ += kLineEnd;
    inObject_ = true;
    Param("Name", text);
}

void SitemapText::KeywordTarget(std::string_view local) {
    Param("Local", local);
}

void SitemapText::Topic(std::string_view title, std::optional<std::string_view> local) {
    Param("Name", title);
    if (local) Param("Local", *local);
}

void SitemapText::SeeAlso(std::string_view keyword) {
    Param("See Also", keyword);
}

std::string SitemapText::Take() {
    // Only the text is handed over; depth_ and inObject_ stay, so a piece may end inside an open
    // object.
    return std::exchange(out_, {});
}

void SitemapText::Finish() {
    EndObject();
    while (depth_ > 0) Close();
    out_ += "</BODY></HTML>";
    out_ += kLineEnd;
}

void SitemapText::EndObject() {
    if (!inObject_) return;
    out_.append(depth_ + 1, '\t');
    out_ += "</OBJECT>";
    out_ += kLineEnd;
    inObject_ = false;
}

void SitemapText::Param(std::string_view name, std::string_view value) {
    out_.append(depth_ + 1, '\t');
    out_ += "<param name=\"";
    out_ += name;
    out_ += "\" value=\"";
    out_ += value;
    out_ += "\">";
    out_ += kLineEnd;
}

void SitemapText::Open() {
    out_.append(depth_, '\t');
    out_ += "<UL>";
    out_ += kLineEnd;
    ++depth_;
}

void SitemapText::Close() {
    --depth_;
    out_.append(depth_, '\t');
    out_ += "</UL>";
    out_ += kLineEnd;
}

}  // namespace quorvel::chm
