// Records too long to hold stream through the exact reader, their values put aside on disk: the page
// must be the one the same index gives when every record is held whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "index/Convert.h"
#include "index/exact/IndexRecords.h"

namespace quorvel {
namespace {

constexpr std::size_t kLong = RecordReader::kLongRecord + 12345;

// A header, a few records the reader passes over, then body, then a record the reader needs to see
// the row before the last one complete.
std::string Index(const std::string &body) {
    return "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n<a>\r\n<b>\r\n<c>\r\n<d>\r\n<e>\r\n<f>\r\n" + body +
           "<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"end\">\r\n"
           "<param name=\"Local\" value=\"end.htm\">\r\n</OBJECT>\r\n\r\n\r\n\r\n\r\n";
}

std::string Name(const std::string &value) {
    return "<param name=\"Name\" value=\"" + value + "\">\r\n";
}
std::string Local(const std::string &value) {
    return "<param name=\"Local\" value=\"" + value + "\">\r\n";
}
std::string Object(const std::string &params) {
    return "<LI> <OBJECT type=\"text/sitemap\">\r\n" + params + "</OBJECT>\r\n";
}

// Text of size bytes with every byte the page escapes, references and ESC among them.
std::string Text(std::size_t size) {
    std::string text;
    while (text.size() < size) text += "a <b> \"c\" &amp; d\x1B$B ";
    text.resize(size);
    return text;
}

struct LongCase {
    const char *name;
    std::string index;
    std::string_view mustShow;  // a sign that the case reached the page
    friend void PrintTo(const LongCase &c, std::ostream *os) { *os << c.name; }
};

class LongRecords : public testing::TestWithParam<LongCase> {};

TEST_P(LongRecords, SamePageAsWhenHeldWhole) {
    const std::string &index = GetParam().index;
    // One piece: every line is whole in memory.
    const std::string whole = ConvertIndexBytes(index, "", "long.hhk");
    EXPECT_NE(whole.find(GetParam().mustShow), std::string::npos);
    for (const std::size_t piece : {std::size_t{4099}, std::size_t{65536 + 7}}) {
        StringSink streamed;
        ConvertOptions options;
        options.reader = IndexReader::Exact;
        options.indexPath = "long.hhk";
        Convert(options, FunctionSource([&](const ChunkConsumer &consume) {
                    for (std::size_t at = 0; at < index.size(); at += piece) {
                        if (!consume(std::string_view(index).substr(at, piece))) return;
                    }
                }),
                streamed);
        ASSERT_EQ(streamed.text.size(), whole.size()) << "pieces of " << piece;
        EXPECT_TRUE(streamed.text == whole) << "pieces of " << piece;
    }
}

// A long record holding its prefix only late, across the boundary of two pieces of 4099 bytes.
std::string PrefixAcrossPieces(std::string_view prefix) {
    const auto build = [&](std::size_t size) {
        return Index(Object(Name("kw") + Name("title") + Text(size) + std::string(prefix) + "late\">\r\n"));
    };
    const std::size_t at = build(kLong).find(std::string(prefix) + "late");
    return build(kLong + (at / 4099 + 1) * 4099 - 10 - at);
}

const std::string kLeadingBlanks = std::string(40000, ' ') + std::string(kLong, '\t');

INSTANTIATE_TEST_SUITE_P(
    Cases, LongRecords,
    testing::Values(
        LongCase{"long keyword", Index(Object(Name(Text(kLong)) + Local("k.htm"))), "a &lt;b&gt; "},
        LongCase{"long title and long target",
                 Index(Object(Name("kw") + Name(Text(kLong)) + Local("t.htm?" + Text(kLong)))),
                 "&quot;c&quot;"},
        LongCase{"a script target behind many blanks is dropped",
                 Index(Object(Name("kw") + Name("title") + Local(kLeadingBlanks + "javascript:alert(1)"))),
                 "<a href=\"\">title</a>"},
        LongCase{"a plain target behind many blanks stays",
                 Index(Object(Name("kw") + Name("title") + Local(kLeadingBlanks + "page.htm"))), "page.htm"},
        LongCase{"a reference of many digits across the first slice",
                 Index(Object(Name("kw") + Name("title") +
                              Local(std::string(32760, ' ') + "&#" + std::string(100, '0') +
                                    "106;avascript:" + Text(kLong)))),
                 "<a href=\"\">title</a>"},
        LongCase{"the prefix late in a long record shifts the value",
                 Index(Object(Name("kw") + Name("title") + Text(kLong) +
                              "<param name=\"Local\" value=\"late\">\r\n")),
                 "title"},
        LongCase{"a Local prefix across two pieces", PrefixAcrossPieces("<param name=\"Local\" value=\""),
                 "title"},
        LongCase{"a Name prefix across two pieces", PrefixAcrossPieces("<param name=\"Name\" value=\""),
                 "kw"},
        LongCase{"a NUL cuts a long value",
                 Index(Object(Name(Text(kLong / 2) + std::string(1, '\0') + Text(kLong)) + Local("n.htm"))),
                 "<b>a &lt;b&gt;"},
        LongCase{"a long value ending in the switch to ASCII gets none added",
                 Index(Object(Name(Text(kLong) + "\x1B(B") + Local("e.htm"))), "\x1B(B</b>"},
        LongCase{"long lines that are no parameter",
                 Index(Object(Name("kw") + Text(kLong) + "\r\n" + Local("x.htm")) + "<UL>" + Text(kLong) +
                       "\r\n" + Object(Name("sub") + Local("s.htm")) + "</UL>\r\n"),
                 "sub"},
        LongCase{"0x1A ends a long line and the index",
                 Index(Object(Name("kw") + Name(Text(kLong) + "\x1A" + Text(100)))), "kw"}),
    [](const testing::TestParamInfo<LongCase> &info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace quorvel
