/*
 * Works out which encoding a help file's own text is in, starting from the language identifier in
 * its system record. SystemLcid reads the identifier, CodePageOfLcid maps it to a code page, and
 * HelpTextEncoding turns that into a name after trying whether a codec can be made for it.
 * HelpTitle and HelpLanguage build on the same steps. A file without a language gives nothing, and
 * the caller picks the fallback.
 */
#include "index/chm/CodePage.h"

#include "index/chm/SystemRecord.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/TextDecoding.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::chm {

namespace {

constexpr std::uint16_t kLanguageCode = 4;  // the record that starts with the LCID

}  // namespace

// The low ten bits name the language and the bits above them the sub-language, which matters where
// one language has two scripts. 0x0C1A is language 0x1A, sub-language 3, so 1251; 0x041A is the
// same language with sub-language 1, so 1250.
std::uint32_t CodePageOfLcid(std::uint32_t lcid) {
    const std::uint32_t language = lcid & 0x3FF;
    switch (language) {
        case 0x04:  // Chinese: simplified in the PRC and Singapore, traditional elsewhere
            return lcid == 0x0804 || lcid == 0x1004 ? 936 : 950;
        case 0x11:
            return 932;
        case 0x12:
            return 949;
        case 0x1E:
            return 874;
        case 0x2A:
            return 1258;
        case 0x08:
            return 1253;
        case 0x0D:
            return 1255;
        case 0x01:  // Arabic, Farsi, Urdu
        case 0x29:
        case 0x20:
            return 1256;
        case 0x25:  // Estonian, Latvian, Lithuanian
        case 0x26:
        case 0x27:
            return 1257;
        case 0x1F:  // Turkish
            return 1254;
        case 0x2C:  // Azeri and Uzbek: Latin or Cyrillic by sub-language
        case 0x43:
            return (lcid >> 10) == 2 ? 1251 : 1254;
        case 0x1A:  // Croatian, Bosnian and Serbian: Cyrillic for Serbian (3, 7) and Bosnian (8) Cyrillic
            return (lcid >> 10) == 3 || (lcid >> 10) == 7 || (lcid >> 10) == 8 ? 1251 : 1250;
        case 0x02:  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh, Kyrgyz, Tatar, Mongolian
        case 0x19:
        case 0x22:
        case 0x23:
        case 0x2F:
        case 0x3F:
        case 0x40:
        case 0x44:
        case 0x50:
            return 1251;
        case 0x05:  // Czech, Hungarian, Polish, Romanian, Slovak, Slovenian, Albanian
        case 0x0E:
        case 0x15:
        case 0x18:
        case 0x1B:
        case 0x24:
        case 0x1C:
            return 1250;
        default:
            return 1252;
    }
}

std::string CodePageEncoding(std::uint32_t codePage) {
    return "CP" + std::to_string(codePage);
}

std::optional<std::uint32_t> SystemLcid(CompiledHelp &help) {
    const std::optional<std::string> record = SystemRecord(help, kLanguageCode);
    if (!record || record->size() < 4) return std::nullopt;
    std::uint32_t lcid = 0;
    // The identifier is stored lowest byte first, so it is gathered from the last byte down: 09 04
    // 00 00 gives 0x0409. Bytes of the record after the fourth are ignored.
    for (int i = 3; i >= 0; --i)
        lcid = lcid << 8 | static_cast<unsigned char>((*record)[static_cast<std::size_t>(i)]);
    return lcid;
}

std::optional<std::string> HelpLanguage(CompiledHelp &help) {
    const std::optional<std::uint32_t> lcid = SystemLcid(help);
    if (!lcid) return std::nullopt;
    return html5::LanguageOfLcid(std::to_string(*lcid));
}

std::optional<std::string> HelpTitle(CompiledHelp &help) {
    const std::optional<std::string> own = SystemText(help, kTitleCode, false);
    if (!own) return std::nullopt;
    std::string text;
    // Without a language the title is read as CP1252, which is what CodePageOfLcid gives for 0.
    // Decoding comes before escaping, because in some double-byte code pages a trail byte can look
    // like an ASCII character.
    html5::Codec(HelpTextEncoding(help).value_or(CodePageEncoding(CodePageOfLcid(0)))).Append(*own, text);
    return HtmlEscaped(text, false);
}

std::optional<std::string> HelpTextEncoding(CompiledHelp &help, std::uint32_t codePage) {
    if (codePage == 0) {
        const std::optional<std::uint32_t> lcid = SystemLcid(help);
        if (!lcid) return std::nullopt;
        codePage = CodePageOfLcid(*lcid);
    }
    std::string encoding = CodePageEncoding(codePage);
    try {
        // Made only to see whether the constructor throws; the codec itself is dropped at once.
        const html5::Codec known(encoding);
    } catch (const html5::UnknownEncodingError &) {
        encoding = CodePageEncoding(CodePageOfLcid(0));
    }
    return encoding;
}

}  // namespace quorvel::chm
