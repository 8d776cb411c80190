// libFuzzer target for the sitemap reader: any bytes must give a well-formed page of bounded size with
// no markup or script link from the index, the same page however the input is cut into pieces,
// whether or not warnings are asked for and whether the bytes are scanned by vectors or one at a time,
// printable warnings on lines that exist, and never a crash (ASan and UBSan watch the rest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PageCheck.h"
#include "index/Convert.h"

namespace {

constexpr std::string_view kPageHead = "<html>\r\n<body>\r\n\r\n";
constexpr std::string_view kPageTail = "\r\n</body>\r\n</html>\r\n";

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_sitemap: %s\n", what);
    std::abort();
}

std::uint64_t CountLines(std::string_view bytes) {
    std::uint64_t lines = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++lines;
    }
    return lines;
}

class LineChecker final : public quorvel::WarningSink {
public:
    explicit LineChecker(std::uint64_t lines) : lines_(lines) {}
    void Warn(std::uint64_t line, std::string_view message) override {
        // Line 0 is about the whole index.
        Check(line <= lines_, "warning on a line that does not exist");
        Check(!message.empty(), "empty warning");
        for (char c : message)
            Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control character in a warning");
    }

private:
    std::uint64_t lines_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view index(reinterpret_cast<const char *>(data), size);
    const std::string_view title =
        (size % 2 == 0) ? std::string_view() : std::string_view("Fuzz <b>title</b>");
    constexpr std::string_view path = "<img src=x onerror=alert(1)>.hhk";

    const std::string page = quorvel::ConvertSitemapBytes(index, title, path);
    Check(page.starts_with(kPageHead), "page does not start with the fixed lines");
    Check(page.ends_with(kPageTail), "page does not end with the fixed lines");
    // Indentation is capped and long names are not repeated, so the page grows at most linearly.
    Check(page.size() <= 4096 + 200 * size, "page out of proportion to the index");
    fuzzcheck::CheckPageMarkup(page, "fuzz_sitemap");
    fuzzcheck::CheckScalarScanAgrees(
        page, [&] { return quorvel::ConvertSitemapBytes(index, title, path); }, "fuzz_sitemap");

    LineChecker lines(CountLines(index));
    Check(quorvel::ConvertSitemapBytes(index, title, path, &lines) == page, "warnings change the page");

    // Three pieces, cut where the data says: the resumable path must agree with the whole-tag one.
    std::size_t cut1 = 0, cut2 = 0;
    if (size > 0) {
        cut1 = (static_cast<std::size_t>(data[0]) << 8 | data[size - 1]) % (size + 1);
        cut2 = cut1 + (static_cast<std::size_t>(data[size / 2]) % (size - cut1 + 1));
    }
    quorvel::StringSink pieces;
    quorvel::Convert({quorvel::IndexReader::Sitemap, quorvel::PageFormat::Classic, title, path, std::nullopt},
                     quorvel::FunctionSource([&](const quorvel::ChunkConsumer &consume) {
                         consume(index.substr(0, cut1));
                         consume(index.substr(cut1, cut2 - cut1));
                         consume(index.substr(cut2));
                     }),
                     pieces);
    Check(pieces.text == page, "a split input gives a different page");
    return 0;
}
