/*
 * Turns the keywords of a binary index into sitemap text, one at a time as ReadBinaryIndex hands
 * them to a SitemapWriter. Add passes each keyword to SitemapText, then its see-also and its
 * topics, whose numbers it looks up in the topic table. Keywords arrive as UTF-16 and titles in
 * the code page, and both end in AppendCharacter, which leaves nothing but ASCII. Link targets go
 * through Target instead and keep their bytes above 0x7F. Finish has to follow the last keyword,
 * since it closes the text before taking it.
 */
#include "index/chm/BinaryIndexSitemap.h"

#include "index/chm/BinaryIndex.h"
#include "index/chm/SitemapText.h"
#include "index/html5/TextDecoding.h"
#include "index/text/Utf8.h"

namespace quorvel::chm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Escapes for both element text and quoted attribute values, hence the double quote as well. Past
// ASCII the code point is written in decimal: U+00E9 becomes "&#233;".
void AppendCharacter(char32_t c, std::string &out) {
    switch (c) {
        case '&':
            out += "&amp;";
            return;
        case '"':
            out += "&quot;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        default:
            break;
    }
    // Controls would break the line the value stands on; a page shows them as nothing anyway.
    if (c < 0x20 || c == 0x7F) {
        out += ' ';
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ';';
    }
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i below keeps the second half from being read again as a
            // lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // half a pair
        }
        AppendCharacter(c, out);
    }
    return out;
}

// utf8 is well-formed: it comes from the codec.
std::string FromUtf8(std::string_view utf8) {
    std::string out;
    // The loop has no step of its own, because NextUtf8Code moves i past the character it reads.
    for (std::size_t i = 0; i < utf8.size();) AppendCharacter(NextUtf8Code(utf8, i), out);
    return out;
}

class SitemapWriter {
public:
    SitemapWriter(const TopicTable &topics, const std::string &titleEncoding)
        : topics_(topics), codec_(titleEncoding) {}

    void Add(const BinaryKeyword &keyword) {
        text_.Keyword(keyword.level, FromUtf16(keyword.text));
        if (!keyword.seeAlso.empty()) text_.SeeAlso(FromUtf16(keyword.seeAlso));
        for (const std::uint32_t number : keyword.topics) {
            const std::optional<Topic> topic = topics_.At(number);
            if (!topic)
                throw BinaryIndexError("damaged binary keyword index (topic " + std::to_string(number) +
                                       " of a table of " + std::to_string(topics_.Size()) + ")");
            if (topic->local.empty()) continue;
            const std::string local = Target(topic->local);
            // An untitled topic is shown by its file name. local is already escaped, so it must
            // not go through FromUtf8 again, which would turn "&amp;" into "&amp;amp;".
            text_.Topic(topic->title.empty() ? local : FromUtf8(Utf8(topic->title)), local);
        }
    }

    std::string Finish() {
        text_.Finish();
        return text_.Take();
    }

private:
    std::string Utf8(std::string_view bytes) const {
        std::string utf8;
        codec_.Append(bytes, utf8);
        return utf8;
    }
    // A file name as the directory stores it, in UTF-8 (older compilers wrote the code page): kept as
    // bytes, as a link target is no text, with only what would end the value escaped.
    std::string Target(std::string_view local) const {
        Utf8Check check;
        check.Feed(local);
        const std::string utf8 = check.Valid() ? std::string(local) : Utf8(local);
        std::string out;
        for (const char c : utf8) {
            if (static_cast<unsigned char>(c) < 0x80)
                AppendCharacter(static_cast<unsigned char>(c), out);
            else
                out += c;
        }
        return out;
    }

    // Held by reference: the table must outlive the writer.
    const TopicTable &topics_;
    html5::Codec codec_;
    SitemapText text_;
};

}  // namespace

std::string BinaryIndexSitemap(std::string_view btree, const TopicTable &topics,
                               const std::string &titleEncoding) {
    SitemapWriter writer(topics, titleEncoding);
    ReadBinaryIndex(btree, [&writer](const BinaryKeyword &keyword) { writer.Add(keyword); });
    return writer.Finish();
}

}  // namespace quorvel::chm
