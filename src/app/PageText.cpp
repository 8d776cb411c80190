#include "app/PageText.h"

#include <array>

namespace quorvel {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same code, so any byte sequence survives the round trip.
// Every other byte is the Unicode character of the same code.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

std::optional<char> Windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

QString CharsetName(PageCharset charset) {
    return charset == PageCharset::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

QString PageToViewerText(std::string_view bytes, PageCharset charset) {
    QString text;
    if (charset == PageCharset::Utf8) {
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        text.resize(static_cast<qsizetype>(bytes.size()));
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            *out++ = (byte >= 0x80 && byte < 0xA0) ? kHighControls[byte - 0x80] : char16_t{byte};
        }
    }
    // The text document takes LF alone faster than CR LF, and a large page must appear quickly.
    // Compacting in place touches no new memory.
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = begin + text.size();
    char16_t *out = begin;
    for (const char16_t *in = begin; in != end; ++in) {
        if (*in == u'\r' && in + 1 != end && in[1] == u'\n') continue;
        *out++ = *in;
    }
    text.truncate(out - begin);
    return text;
}

std::optional<std::string> EncodePageText(QStringView text, PageCharset charset) {
    if (charset == PageCharset::Utf8) {
        // Lone surrogates cannot come from valid UTF-8; refuse them rather than write a replacement.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (c.isSurrogate()) {
                return std::nullopt;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const std::optional<char> byte = Windows1252Byte(c.unicode());
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

std::optional<std::string> ViewerTextToPageBytes(const QString &viewerText, PageCharset charset) {
    // The text document ends its paragraphs with U+2029 and breaks lines within one with U+2028; plain
    // text uses LF.
    QString text = viewerText;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return EncodePageText(text, charset);
}

}  // namespace quorvel
