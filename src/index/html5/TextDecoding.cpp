#include "index/html5/TextDecoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "index/text/Ascii.h"
#include "index/text/CharacterReferences.h"
#include "index/text/Utf8.h"

namespace quorvel::html5 {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string Lowered(std::string_view name) {
    std::string lowered;
    for (const char c : name) {
        if (c == ' ' || c == '\t') continue;
        lowered += AsciiLower(c);
    }
    return lowered;
}

// Labels whose files really hold the superset browsers decode them as; anything else goes to iconv as
// given. A mapping of names, not of characters.
std::string IconvName(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kSupersets[] = {
        {"shift_jis", "CP932"},     {"shift-jis", "CP932"},         {"sjis", "CP932"},
        {"x-sjis", "CP932"},        {"ms_kanji", "CP932"},          {"csshiftjis", "CP932"},
        {"windows-31j", "CP932"},   {"iso-8859-1", "WINDOWS-1252"}, {"iso8859-1", "WINDOWS-1252"},
        {"latin1", "WINDOWS-1252"}, {"us-ascii", "WINDOWS-1252"},   {"ascii", "WINDOWS-1252"},
        {"euc-kr", "CP949"},        {"ks_c_5601-1987", "CP949"},    {"gb2312", "GBK"},
        {"x-gbk", "GBK"},           {"big5", "BIG5-HKSCS"},         {"iso-8859-9", "WINDOWS-1254"},
        {"tis-620", "WINDOWS-874"}, {"iso-8859-11", "WINDOWS-874"},
    };
    const std::string lowered = Lowered(name);
    for (const auto &[label, superset] : kSupersets) {
        if (lowered == label) return std::string(superset);
    }
    return lowered;
}

bool IsUtf8Name(std::string_view name) {
    const std::string lowered = Lowered(name);
    return lowered == "utf-8" || lowered == "utf8" || lowered == "unicode-1-1-utf-8";
}

bool AllAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::size_t AppendUtf8Checked(std::string_view bytes, std::string &out) {
    std::size_t replaced = 0;
    while (!bytes.empty()) {
        const std::size_t size = Utf8SequenceSize(bytes);
        if (size == 0) {
            out += kReplacement;
            ++replaced;
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, size));
            bytes.remove_prefix(size);
        }
    }
    return replaced;
}

// Printable ASCII without '&': text that decodes to itself, as most of an index's text does. Eight
// bytes at a time: a byte below 0x20, at or above 0x7F, or equal to '&' sets its top bit in the mask.
bool IsPlain(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kTops = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t low = (word - kOnes * 0x20) & ~word;    // below 0x20 (or top bit set)
        const std::uint64_t high = (word & ~kTops) + kOnes * 0x01;  // 0x7F or more: carries into the top bit
        const std::uint64_t amp = word ^ (kOnes * '&');
        const std::uint64_t isAmp = (amp - kOnes) & ~amp;  // a zero byte: '&'
        if (((low | high | word | isAmp) & kTops) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '&' || b < 0x20 || b >= 0x7F) return false;
    }
    return true;
}

bool Unshowable(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

}  // namespace

UnknownEncodingError::UnknownEncodingError(const std::string &name)
    : std::runtime_error("unknown encoding '" + name + "'") {}

Codec::Codec(std::string_view name) : name_(name), utf8_(IsUtf8Name(name)) {
    if (utf8_) return;
    iconv_t cd = ::iconv_open("UTF-8", IconvName(name).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw UnknownEncodingError(name_);
    iconv_ = cd;
    // The sitemap's markup must read the same in it, and so must bytes that would switch a stateful
    // encoding (UTF-7, HZ, ISO-2022-*) to another character set: in those, ASCII bytes do not always
    // stand for ASCII, so the markup could not be found by its bytes.
    std::string probe;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    constexpr std::string_view kMarkup = "<param name=\"Local\" value='a&b+AGE-~~\x1B(B'>";
    char in[kMarkup.size()];
    std::memcpy(in, kMarkup.data(), kMarkup.size());
    char outBytes[4 * kMarkup.size()];
    char *inAt = in;
    char *outAt = outBytes;
    std::size_t inLeft = kMarkup.size();
    std::size_t outLeft = sizeof outBytes;
    const bool same = ::iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
                      std::string_view(outBytes, static_cast<std::size_t>(outAt - outBytes)) == kMarkup;
    if (!same) {
        ::iconv_close(cd);
        iconv_ = nullptr;
        throw UnknownEncodingError(name_);
    }
}

Codec::~Codec() {
    if (iconv_) ::iconv_close(static_cast<iconv_t>(iconv_));
}

std::size_t Codec::Append(std::string_view bytes, std::string &out) const {
    if (AllAscii(bytes)) {
        out.append(bytes);
        return 0;
    }
    if (utf8_) return AppendUtf8Checked(bytes, out);
    const auto cd = static_cast<iconv_t>(iconv_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Some decoders hold a character back to join it with the marks that may follow (windows-1255's
    // points, windows-1258's tones): what they hold is given at the end of the text and before a byte
    // that cannot be decoded.
    const auto flushHeld = [&] {
        char held[64];
        char *heldAt = held;
        std::size_t heldLeft = sizeof held;
        ::iconv(cd, nullptr, nullptr, &heldAt, &heldLeft);
        out.append(held, static_cast<std::size_t>(heldAt - held));
    };
    std::size_t replaced = 0;
    char *in = const_cast<char *>(bytes.data());  // iconv's signature; it does not write to the input
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        const std::size_t start = out.size();
        out.resize(start + 4 * inLeft + 16);
        char *outAt = out.data() + start;
        std::size_t outLeft = out.size() - start;
        const std::size_t done = ::iconv(cd, &in, &inLeft, &outAt, &outLeft);
        const int error = errno;
        out.resize(static_cast<std::size_t>(outAt - out.data()));
        if (done != static_cast<std::size_t>(-1)) break;
        if (error == E2BIG) continue;
        // EILSEQ or EINVAL: a byte that starts nothing this encoding knows, or a sequence cut short.
        flushHeld();
        out += kReplacement;
        ++replaced;
        ++in;
        --inLeft;
    }
    flushHeld();
    return replaced;
}

std::size_t ReplaceUnshowable(std::string &text) {
    std::size_t at = 0;
    std::size_t first = std::string::npos;
    while (at < text.size()) {
        const std::size_t start = at;
        if (Unshowable(NextUtf8Code(text, at))) {
            first = start;
            break;
        }
    }
    if (first == std::string::npos) return 0;
    std::string shown(text, 0, first);
    std::size_t replaced = 0;
    for (at = first; at < text.size();) {
        const std::size_t start = at;
        if (Unshowable(NextUtf8Code(text, at))) {
            shown += kReplacement;
            ++replaced;
        } else {
            shown.append(text, start, at - start);
        }
    }
    text = std::move(shown);
    return replaced;
}

ValueDecoder::ValueDecoder(const Codec &raw, const Codec *entityBytes)
    : raw_(raw), entityBytes_(entityBytes) {}

void ValueDecoder::FlushRun() {
    if (run_.empty()) return;
    const Codec &codec = runIsEntityBytes_ ? *entityBytes_ : raw_;
    replaced_ += codec.Append(run_, out_);
    run_.clear();
}

void ValueDecoder::AppendCode(char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out_ += kReplacement;
        ++replaced_;
        return;
    }
    AppendUtf8(code, out_);
}

std::string_view ValueDecoder::Decode(std::string_view html) {
    if (IsPlain(html)) return html;

    out_.clear();
    run_.clear();
    runIsEntityBytes_ = false;
    const bool separateCodecs = entityBytes_ && entityBytes_ != &raw_;
    for (std::size_t i = 0; i < html.size();) {
        const auto b = static_cast<unsigned char>(html[i]);
        if (b == '&') {
            if (const auto reference = ReadCharacterReference(html.substr(i))) {
                i += reference->size;
                const char32_t code = reference->code;
                if (entityBytes_ && code < 0x100 && code != 0) {
                    if (separateCodecs && !runIsEntityBytes_) FlushRun();
                    runIsEntityBytes_ = true;
                    run_ += static_cast<char>(code);
                } else if (reference->numeric && code >= 0x80 && code <= 0x9F) {
                    FlushRun();
                    if (!windows1252_) windows1252_ = std::make_unique<Codec>("windows-1252");
                    const char byte = static_cast<char>(code);
                    if (windows1252_->Append(std::string_view(&byte, 1), out_) != 0) {
                        out_.resize(out_.size() - kReplacement.size());
                        AppendUtf8(code, out_);  // left as the control it names; replaced below
                    }
                } else {
                    FlushRun();
                    AppendCode(code);
                }
                continue;
            }
        }
        if (b >= 0x80 && separateCodecs && runIsEntityBytes_) {
            FlushRun();
            runIsEntityBytes_ = false;
        }
        run_ += static_cast<char>(b);
        ++i;
    }
    FlushRun();
    replaced_ += ReplaceUnshowable(out_);
    return out_;
}

}  // namespace quorvel::html5
