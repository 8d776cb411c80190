#include "app/PageExtract.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "index/Convert.h"
#include "index/chm/OpenIndex.h"
#include "index/page/ClassicPage.h"
#include "index/text/Utf8.h"

namespace quorvel {

namespace {

struct HeadText {
    std::string title;
    std::string path;
};

// The title typed in the window, or for the default title the index path, as bytes of charset.
HeadText EncodeHeadText(const QString &titleText, const QString &indexPath, PageCharset charset) {
    const std::optional<std::string> title = EncodePageText(titleText, charset);
    if (!title) throw TextNotInCharset(true, charset);
    // The path appears only in the default title.
    std::optional<std::string> path = std::string();
    if (titleText.isEmpty()) path = EncodePageText(indexPath, charset);
    if (!path) throw TextNotInCharset(false, charset);
    return {*title, *path};
}

std::string PageHead(const HeadText &text) {
    StringSink head;
    PageWriter writer(head);
    EmitPageHead(writer, text.title, text.path);
    writer.Flush();
    return std::move(head.text);
}

}  // namespace

TextNotInCharset::TextNotInCharset(bool inTitle, PageCharset charset)
    : std::runtime_error(inTitle ? "title not in the page's character set"
                                 : "path not in the page's character set"),
      inTitle_(inTitle),
      charset_(charset) {}

ExtractedPage ExtractPage(const QString &indexPath, const QString &titleText) {
    const QByteArray fileName = QFile::encodeName(indexPath);
    // A compiled help file is known by its first bytes, whatever its name.
    const std::unique_ptr<IndexSource> source =
        chm::OpenIndex(std::string(fileName.constData(), fileName.size()));

    // The page is composed once, with the window's text in UTF-8. The index's own bytes decide the
    // character set: when they are not UTF-8 (or values cut at fixed byte positions split a UTF-8
    // sequence), the page is shown in the 8-bit set, so no byte is lost, and only its head, which holds
    // the window's text, is made again in that set.
    const HeadText utf8 = EncodeHeadText(titleText, indexPath, PageCharset::Utf8);
    Utf8Check index;
    const TappedSource checked(*source, [&index](std::string_view chunk) { index.Feed(chunk); });
    StringSink page;
    // Reserving only claims address space, touched as the page is written; letting the string grow
    // instead copies the page into fresh memory at every doubling. A page is about its index's size.
    const qint64 indexSize = QFileInfo(indexPath).size();
    page.text.reserve(static_cast<std::size_t>(indexSize + indexSize / 2 + 4096));
    Convert({IndexReader::Exact, PageFormat::Classic, utf8.title, utf8.path, std::nullopt, std::nullopt,
             KeywordOrder::Language},
            checked, page);
    if (index.Valid() && IsValidUtf8(page.text)) return {std::move(page.text), PageCharset::Utf8};

    const std::string oldHead = PageHead(utf8);
    page.text.replace(0, oldHead.size(),
                      PageHead(EncodeHeadText(titleText, indexPath, PageCharset::Windows1252)));
    return {std::move(page.text), PageCharset::Windows1252};
}

}  // namespace quorvel
