#include "index/page/Warnings.h"

#include "index/text/Utf8.h"

namespace quorvel {

std::string Printable(std::string_view text, std::size_t limit) {
    bool cut = false;
    if (text.size() > limit) {
        std::size_t end = limit;
        // Back up to the start of a UTF-8 sequence, so that no character is cut in half.
        for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        text = text.substr(0, end);
        cut = true;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size() + 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t sequence = c < 0x80 ? 1 : Utf8SequenceSize(text.substr(i));
        // Also the C1 controls as UTF-8 writes them (C2 80 to C2 9F), and bytes 80 to 9F that are no
        // part of a UTF-8 sequence: terminals in either mode obey them (9B is CSI).
        const bool c1 =
            c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        const bool lone8BitControl = sequence == 0 && c <= 0x9F;
        if (sequence > 1 && !c1) {
            shown.append(text.substr(i, sequence));
            i += sequence - 1;
        } else if (c >= 0x20 && c != 0x7F && !c1 && !lone8BitControl) {
            shown.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            shown.append("\\n");
        } else if (c == '\r') {
            shown.append("\\r");
        } else if (c == '\t') {
            shown.append("\\t");
        } else {
            const std::size_t count = c1 ? 2 : 1;
            for (std::size_t k = 0; k < count; ++k) {
                const auto byte = static_cast<unsigned char>(text[i + k]);
                shown.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 15]});
            }
            i += count - 1;
        }
    }
    if (cut) shown.append("\u2026");
    return shown;
}

}  // namespace quorvel
