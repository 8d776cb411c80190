/*
 * Picks one of three conversions from the page format and the reader, and hands the source, sink
 * and warnings on to it. ConvertBytes wraps the same choice for an index in memory, collecting the
 * page in a string. The two small checks let a caller test an encoding name or a language tag
 * before converting.
 */
#include "index/Convert.h"

#include <stdexcept>

#include "index/exact/ExactPage.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/Html5Page.h"
#include "index/html5/TextDecoding.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel {

void Convert(const ConvertOptions &options, const IndexSource &source, ByteSink &out, WarningSink *warnings) {
    if (options.format == PageFormat::Html5) {
        // Thrown before out is touched, so a refused combination leaves no partial page.
        if (options.reader != IndexReader::Sitemap)
            throw std::invalid_argument("the web page is read with the sitemap reader");
        html5::Html5Options html5Options{options.title,
                                         options.indexPath,
                                         options.encoding,
                                         options.language,
                                         options.order == KeywordOrder::Index,
                                         options.topicTitles,
                                         options.helpEncoding};
        html5Options.siteLinks = options.siteLinks;
        html5::ConvertSitemapHtml5(source, html5Options, out, warnings);
    } else if (options.reader == IndexReader::Exact) {
        ConvertExact(source, options.title, options.indexPath, out, warnings);
    } else {
        ConvertSitemap(source, options.title, options.indexPath, out, warnings);
    }
}

void CheckEncodingName(const std::string &name) {
    // Constructing the codec is the whole check: a name it cannot use makes it throw, and the
    // object is then dropped.
    const html5::Codec known(name);
}

std::optional<std::string> ReadLanguageTag(std::string_view text) {
    return html5::LanguageTag(text);
}

std::string ConvertBytes(const ConvertOptions &options, std::string_view indexBytes, WarningSink *warnings) {
    StringSink page;
    // Reserving only claims address space; memory is touched as the page is written. Growing instead
    // copies the page into fresh memory at every doubling, which costs more than converting it.
    page.text.reserve(indexBytes.size() + indexBytes.size() / 2 + 4096);
    BytesSource source(indexBytes);
    Convert(options, source, page, warnings);
    // A member is not moved implicitly on return; without std::move the whole page would be
    // copied.
    return std::move(page.text);
}

}  // namespace quorvel
