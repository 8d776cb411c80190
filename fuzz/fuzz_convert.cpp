// libFuzzer target for the conversion core: any bytes must give a well-formed page with no markup or
// script link from the index, the same page whichever way the core is driven, and never a crash (ASan
// and UBSan watch the rest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "PageCheck.h"
#include "index/Convert.h"
#include "index/exact/EntryTable.h"
#include "index/exact/ExactPage.h"
#include "index/exact/IndexRecords.h"

namespace {

constexpr std::string_view kPageHead = "<html>\r\n<body>\r\n\r\n";
constexpr std::string_view kPageTail = "\r\n</body>\r\n</html>\r\n";  // the empty line, then the last two

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_convert: %s\n", what);
    std::abort();
}

// What the reader promises of every record it hands out.
void CheckRecords(const quorvel::IndexRecordList &records) {
    for (const quorvel::IndexRecord &record : records) {
        Check(!record.empty(), "empty record");
        const auto first = static_cast<unsigned char>(record.front());
        Check(first > 0x20 || first == 0x1A, "record starts with a blank byte");
        Check(record.find('\r') == std::string::npos, "CR inside a record");
        Check(record.find('\n') == std::string::npos, "LF inside a record");
        Check(record.find('\x1A') == std::string::npos, "0x1A inside a record");
    }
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

    // The separate stages must give the same bytes.
    const quorvel::IndexRecordList records = quorvel::ReadIndexRecordsFromBytes(index);
    CheckRecords(records);
    const quorvel::EntryTable table = quorvel::BuildEntryTable(records);
    const std::vector<std::string> lines = quorvel::ComposeIndexPage(table, table.size(), title, path);
    Check(lines.size() >= 7, "fewer than seven page lines");
    Check(lines[0] == "<html>" && lines[1] == "<body>" && lines[2].empty(), "page lines start wrong");
    const std::size_t n = lines.size();
    Check(lines[n - 3].empty() && lines[n - 2] == "</body>" && lines[n - 1] == "</html>",
          "page lines end wrong");
    Check(quorvel::JoinPageLines(lines) == page, "stages and stream give different pages");

    // Fed in two pieces, cut where the data says, the stream gives the same page and row count.
    std::size_t cut = 0;
    if (size > 0) cut = (static_cast<std::size_t>(data[0]) << 8 | data[size - 1]) % (size + 1);
    quorvel::StringSink pieces;
    quorvel::ExactConverter converter(pieces, title, path);
    if (!converter.Feed(index.substr(0, cut))) {
        Check(!converter.Feed(index.substr(cut)), "input went on after it had ended");
    } else {
        converter.Feed(index.substr(cut));
    }
    converter.Finish();
    Check(pieces.text == page, "a split input gives a different page");
    Check(converter.CompletedRows() == table.size(), "a split input gives a different row count");
    return 0;
}
