// libFuzzer target for the exact reader, driven through the one entry point: any bytes must give a
// well-formed page with no markup or script link from the index, the same page however the bytes are
// cut into reads and whether the bytes are scanned by vectors or one at a time, and never a crash
// (ASan and UBSan watch the rest).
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
constexpr std::string_view kPageTail = "\r\n</body>\r\n</html>\r\n";  // the empty line, then the last two

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_convert: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view index(reinterpret_cast<const char *>(data), size);
    // Both title forms: a given title, or the default one naming the file.
    const std::string_view title =
        (size % 2 == 0) ? std::string_view() : std::string_view("Fuzz <b>title</b>");
    constexpr std::string_view path = "<img src=x onerror=alert(1)>.hhk";

    // One pass through the stream.
    const std::string page = quorvel::ConvertIndexBytes(index, title, path);
    Check(page.size() >= kPageHead.size() + kPageTail.size(), "page too short");
    Check(page.starts_with(kPageHead), "page does not start with the fixed lines");
    Check(page.ends_with(kPageTail), "page does not end with the fixed lines");
    fuzzcheck::CheckPageMarkup(page, "fuzz_convert");
    fuzzcheck::CheckScalarScanAgrees(
        page, [&] { return quorvel::ConvertIndexBytes(index, title, path); }, "fuzz_convert");

    // Fed in two pieces, cut where the data says, the reader gives the same page.
    std::size_t cut = 0;
    if (size > 0) cut = (static_cast<std::size_t>(data[0]) << 8 | data[size - 1]) % (size + 1);
    quorvel::StringSink pieces;
    quorvel::Convert({quorvel::IndexReader::Exact, quorvel::PageFormat::Classic, title, path, std::nullopt},
                     quorvel::FunctionSource([&](const quorvel::ChunkConsumer &consume) {
                         if (consume(index.substr(0, cut))) consume(index.substr(cut));
                     }),
                     pieces);
    Check(pieces.text == page, "a split input gives a different page");
    return 0;
}
