// libFuzzer target for the binary keyword index and the topic table: the input is the index, then the
// four streams of the table, separated by "|#|". Any bytes must either fail with BinaryIndexError or
// give an .hhk of ASCII text and UTF-8 link targets that the sitemap reader converts; never a crash, a
// read outside the streams or a hang (ASan and UBSan watch the rest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "index/Convert.h"
#include "index/chm/BinaryIndex.h"
#include "index/chm/BinaryIndexSitemap.h"
#include "index/chm/TopicTable.h"
#include "index/text/Utf8.h"

namespace {

using namespace quorvel;

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_binary_index: %s\n", what);
    std::abort();
}

std::vector<std::string> Parts(std::string_view bytes) {
    std::vector<std::string> parts;
    while (parts.size() < 4) {
        const std::size_t at = bytes.find("|#|");
        if (at == std::string_view::npos) break;
        parts.emplace_back(bytes.substr(0, at));
        bytes.remove_prefix(at + 3);
    }
    parts.emplace_back(bytes);
    parts.resize(5);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> parts =
        Parts(std::string_view(reinterpret_cast<const char *>(data), size));
    const chm::TopicTable topics(parts[1], parts[2], parts[3], parts[4]);
    for (std::uint32_t number = 0; number < topics.Size() && number < 64; ++number) {
        const std::optional<chm::Topic> topic = topics.At(number);
        Check(topic.has_value(), "a topic within the table is missing");
        Check(topic->title.size() <= parts[2].size() && topic->local.size() <= parts[4].size(),
              "a topic read past its stream");
    }
    Check(!topics.At(topics.Size()).has_value(), "a topic past the table");
    try {
        std::size_t keywords = 0;
        chm::ReadBinaryIndex(parts[0], [&keywords](const chm::BinaryKeyword &) { ++keywords; });
        Check(keywords <= parts[0].size() / 8, "more keywords than the index has bytes for");
        const std::string sitemap = chm::BinaryIndexSitemap(parts[0], topics, "CP1252");
        Utf8Check utf8;
        utf8.Feed(sitemap);
        Check(utf8.Valid(), "the .hhk is not UTF-8");
        ConvertSitemapBytes(sitemap, "Index", "fuzz.chm");
    } catch (const chm::BinaryIndexError &) {
    }
    return 0;
}
