// The web page's bytes as they go out: in large blocks, text escaped for HTML, and the rest of a text
// too long to hold (LongTexts) written in its place.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "index/files/BlockWriter.h"
#include "index/files/ByteSink.h"
#include "index/html5/LongTexts.h"

namespace quorvel::html5 {

// Writes the page in large blocks. Most pieces are a few bytes, copied straight into the block.
class PageOutput {
public:
    // longTexts: where the rest of a text too long to hold is kept.
    PageOutput(ByteSink &sink, const LongTexts &longTexts) : block_(sink), longTexts_(longTexts) {}
    void operator()(std::string_view bytes) {
        if (bytes.size() > kBlockSize) return block_.Write(bytes);
        char *at = block_.Room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        block_.Commit(at + bytes.size());
    }
    // Text with & < > as references; in an attribute '"' too; a long text's marker as the text.
    void Escaped(std::string_view text, bool attribute = false);
    void Flush() { block_.Flush(); }

private:
    BlockWriter block_;
    const LongTexts &longTexts_;
};

// A link, or the text alone where there is no href (in a span when it has a class).
inline void WriteLink(PageOutput &out, std::optional<std::string_view> href, std::string_view text,
                      std::string_view cls) {
    if (href) {
        out("<a");
        if (!cls.empty()) {
            out(" class=\"");
            out(cls);
            out("\"");
        }
        out(" href=\"");
        out.Escaped(*href, true);
        out("\">");
        out.Escaped(text);
        out("</a>");
    } else if (!cls.empty()) {
        out("<span class=\"");
        out(cls);
        out("\">");
        out.Escaped(text);
        out("</span>");
    } else {
        out.Escaped(text);
    }
}

// A link to the element with id; non-ASCII percent-encoded, which browsers decode to find it.
std::string FragmentHref(std::string_view id);

}  // namespace quorvel::html5
