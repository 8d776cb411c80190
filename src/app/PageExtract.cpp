#include "PageExtract.h"

#include <QFile>
#include <optional>

#include "index/Convert.h"
#include "index/IndexFile.h"
#include "index/chm/CompiledIndex.h"

namespace quorvel {

namespace {

std::optional<ExtractedPage> Compose(const std::string &indexBytes, const QString &indexPath,
                                     const QString &titleText, PageCharset charset) {
    const std::optional<std::string> title = EncodePageText(titleText, charset);
    if (!title) throw TextNotInCharset(true, charset);
    // The path appears only in the default title.
    std::optional<std::string> path = std::string();
    if (titleText.isEmpty()) path = EncodePageText(indexPath, charset);
    if (!path) throw TextNotInCharset(false, charset);

    ExtractedPage page{ConvertIndexBytes(indexBytes, *title, *path), charset};
    // Values are cut at fixed byte positions, which can split a UTF-8 sequence: such a page is shown
    // in the 8-bit set instead, so no byte is lost.
    if (charset == PageCharset::Utf8 && !IsValidUtf8(page.bytes)) return std::nullopt;
    return page;
}

}  // namespace

TextNotInCharset::TextNotInCharset(bool inTitle, PageCharset charset)
    : std::runtime_error(inTitle ? "title not in the page's character set"
                                 : "path not in the page's character set"),
      inTitle_(inTitle),
      charset_(charset) {}

ExtractedPage ExtractPage(const QString &indexPath, const QString &titleText) {
    const QByteArray fileName = QFile::encodeName(indexPath);
    const std::string path(fileName.constData(), fileName.size());
    // A compiled help file is known by its first bytes, whatever its name.
    const std::string indexBytes = chm::IsCompiledHelpFile(path) ? chm::ReadCompiledIndex(path) : ReadIndexFile(path);
    if (IsValidUtf8(indexBytes)) {
        if (std::optional<ExtractedPage> page = Compose(indexBytes, indexPath, titleText, PageCharset::Utf8))
            return std::move(*page);
    }
    return *Compose(indexBytes, indexPath, titleText, PageCharset::Windows1252);
}

}  // namespace quorvel
