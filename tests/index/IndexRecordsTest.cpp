/*
 * Checks how raw index bytes become records and how sources deliver those bytes. The record cases
 * run twice, once through ReadIndexRecordsFromBytes and once through a RecordReader fed byte by
 * byte, against the same expected list. The file tests cover the errors raised for paths that
 * cannot be read, and the stream tests cover the contract between Read, which may be repeated, and
 * ReadFinal, which may not.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "Fixtures.h"
#include "TempFolder.h"
#include "index/exact/IndexRecords.h"
#include "index/source/IndexSource.h"

namespace quorvel {
namespace {

using test::CrLf;

// Mixes CR and CR LF on purpose: it is seven lines only if each CR LF counts as one end. Counted
// as two, the header would finish early and header text would turn up as records.
const std::string kSevenLines = "1\r2\r\n3\r4\r5\r6\r7\r\n";

struct ReadCase {
    const char *name;
    std::string bytes;
    IndexRecordList records;
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }
};

class ReadRecords : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRecords, GivesRecords) {
    EXPECT_EQ(ReadIndexRecordsFromBytes(GetParam().bytes), GetParam().records);
}

// Feeding the bytes one at a time must give the same records as feeding them whole.
TEST_P(ReadRecords, PieceSizeDoesNotMatter) {
    // Copies each record, since the view passed to OnRecord is not assumed to outlive the call.
    struct Collect : RecordSink {
        void OnRecord(std::string_view r) override { records.emplace_back(r); }
        IndexRecordList records;
    } collect;
    RecordReader reader(collect);
    // Single bytes split every CR LF between two calls, so the reader has to remember a CR across
    // Feed calls.
    for (char c : GetParam().bytes) reader.Feed(std::string_view(&c, 1));
    // Without Finish a last record that has no line end, such as "last" in the cases below, would
    // not be delivered.
    reader.Finish();
    EXPECT_EQ(collect.records, GetParam().records);
}

// Header lines are counted before blank ones are dropped: in "1\n\r3\r\n4\r\n\r\n6\r\n7\r\nx" the
// lines are 1, empty, 3, 4, empty, 6 and 7, which leaves x as the only record. Literals such as
// "\x1A" "b" are split because a hex escape takes in every hex digit that follows, b included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRecords,
    testing::Values(
        ReadCase{"seven header lines skipped, indentation stripped",
                 kSevenLines + "\t<a>\r\n  \t<b>\r\n",
                 {"<a>", "<b>"}},
        ReadCase{"CR alone ends a line like CR LF", "1\r2\r3\r4\r5\r6\r7\ra\rb\r", {"a", "b"}},
        ReadCase{"lone LF ends a line too", kSevenLines + "a\nb\r\nc", {"a", "b", "c"}},
        ReadCase{"LF-only header and records", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", {"8", "9"}},
        ReadCase{"LF CR is two line ends, CR LF one", "1\n\r3\r\n4\r\n\r\n6\r\n7\r\nx", {"x"}},
        ReadCase{"blank header line counts", "1\r\n\r\n3\r\n4\r\n5\r\n6\r\n7\r\nx\r\n", {"x"}},
        ReadCase{"LF-only blank header line counts", "h1\n\nh3\nh4\nh5\nh6\nh7\nA\nB\n", {"A", "B"}},
        ReadCase{"fewer than seven lines give nothing", "1\r\n2\r\n3\r\n", {}},
        ReadCase{"blank and whitespace-only lines give no record",
                 kSevenLines + "a\r\n\r\n \t \r\n\x01\x1f b\r\n",
                 {"a", "b"}},
        ReadCase{"trailing blanks stay", kSevenLines + "a \t\r\n", {"a \t"}},
        ReadCase{"0x1A at line start ends input", kSevenLines + "a\r\n\x1A" + "b\r\n", {"a"}},
        ReadCase{"0x1A after text ends input with that text",
                 kSevenLines + "a\r\nb\x1A" + "c\r\nd\r\n",
                 {"a", "b"}},
        ReadCase{"0x1A in the header ends everything", "1\r2\x1A\r3\r4\r5\r6\r7\ra\r", {}},
        ReadCase{"last record needs no line end", kSevenLines + "a\r\nlast", {"a", "last"}},
        ReadCase{
            "long record read whole", kSevenLines + std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
        ReadCase{"NUL is blank before a record and kept inside it",
                 kSevenLines + std::string("\0a\0b\r", 5),
                 {std::string("a\0b", 3)}},
        ReadCase{"8-bit bytes pass unchanged", kSevenLines + "\xe9\x81\xff\r\n", {"\xe9\x81\xff"}}),
    [](const testing::TestParamInfo<ReadCase> &info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

class TempDir : public testing::Test {
protected:
    test::TempFolder folder_;
};

using ReadIndexFileTest = TempDir;

TEST_F(ReadIndexFileTest, ReadsRegularFile) {
    EXPECT_EQ(ReadIndexRecords(folder_.Write("a.hhk", kSevenLines + "x\r\n")), IndexRecordList{"x"});
}

TEST_F(ReadIndexFileTest, FailuresCarryPathAndReason) {
    const std::string fifo = (folder_ / "fifo").string();
    // If the FIFO could not be made, its case below would fail for the wrong reason, so the test
    // stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(folder_ / "missing.hhk").string(), "No such file or directory"},
        {folder_.Path().string(), "Is a directory"},
        {fifo, "Not a regular file"},  // must fail at once, not wait for a writer
        {"/dev/zero", "Not a regular file"},
    };
    // The reasons are compared word for word. /dev/zero has no end, so it too must be refused
    // before any reading.
    for (const auto &c : cases) {
        try {
            ReadIndexRecords(c.path);
            // Reached only when no exception was thrown; one of another type passes the handler by
            // and fails the test.
            ADD_FAILURE() << c.path << " was read";
        } catch (const IndexReadError &error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(std::string(error.what()), c.path + ": " + c.reason);
        }
    }
}

TEST_F(ReadIndexFileTest, UnreadableFileFails) {
    // Permission bits do not stop root, so the read would succeed and the expectation below could
    // not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string path = folder_.Write("locked.hhk", kSevenLines + "x\r\n");
    ::chmod(path.c_str(), 0);
    EXPECT_THROW(ReadIndexRecords(path), IndexReadError);
}

// A stream is kept on disk only for a read that may come again: the final read needs no scratch file
// (here there is no folder to make one in), and once it has run the stream cannot be read again.
TEST(StreamSourceTest, FinalReadKeepsNothing) {
    const char *oldTmpdir = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is
    // later used only to tell an unset variable from an empty one.
    const std::string saved = oldTmpdir ? oldTmpdir : "";
    ::setenv("TMPDIR", "/nonexistent/quorvel-test", 1);
    const std::string bytes(3 * 256 * 1024 + 5, 'x');
    std::string got;
    {
        std::istringstream in(bytes);
        StreamSource source(in, "-");
        source.ReadFinal([&got](std::string_view chunk) {
            got.append(chunk);
            return true;
        });
        EXPECT_THROW(source.Read([](std::string_view) { return true; }), std::logic_error);
    }
    {
        std::istringstream in(bytes);
        StreamSource source(in, "-");
        // An ordinary Read has to keep what it reads, and fails because the scratch folder does
        // not exist. The exception type is left open.
        EXPECT_ANY_THROW(source.Read([](std::string_view) { return true; }));
    }
    // The environment belongs to the whole process, so later tests need the old state back,
    // including "not set".
    if (oldTmpdir) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(got, bytes);
}

// What an earlier read kept comes first, then the rest of the stream, in order.
TEST(StreamSourceTest, FinalReadAfterAPeekGivesEveryByte) {
    std::string bytes;
    // Running numbers, about a million bytes in all, make a lost, repeated or swapped chunk
    // visible, which a run of one letter would not.
    for (int i = 0; i < 200000; ++i) bytes += std::to_string(i);
    std::istringstream in(bytes);
    StreamSource source(in, "-");
    std::string first, all;
    source.Read([&first](std::string_view chunk) {
        first.append(chunk);
        // Returning false ends the read early, leaving part of the stream for ReadFinal.
        return false;
    });
    source.ReadFinal([&all](std::string_view chunk) {
        all.append(chunk);
        return true;
    });
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(all, bytes);
}

}  // namespace
}  // namespace quorvel
