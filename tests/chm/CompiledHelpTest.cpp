// Reading compiled help files: which index is chosen, and how damaged or hostile files fail.
#include <gtest/gtest.h>

#include <cstring>

#include "ChmBuilder.h"
#include "TestFiles.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"

namespace quorvel::chm {
namespace {

using test::BuildChm;
using test::ChmEntry;
using test::ChmFixture;
using test::ReadBytes;

// BuildChm stores these 149 bytes uncompressed, so the limit tests can count on the size: refused
// under a limit of 100 or 148, read under 149.
const std::string kTinyIndex =
    "<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
    "<param name=\"Name\" value=\"Topic A\"><param name=\"Local\" value=\"a.htm\"></OBJECT></UL>";

// A system record that names index as the keyword index.
std::string SystemRecordNaming(const std::string &index) {
    std::string record;
    test::PutLe(record, 3, 4);
    test::PutLe(record, 3, 2);  // a title record first, to be passed over
    test::PutLe(record, 2, 2);
    // The explicit length keeps the NUL, which the record's declared length of 2 counts. Without
    // it the next record would be read one byte off.
    record += std::string("T\0", 2);
    test::PutLe(record, 1, 2);
    // The length covers the closing NUL too: "named.hhk" has 9 characters and is declared as 10.
    test::PutLe(record, index.size() + 1, 2);
    record += index + '\0';
    return record;
}

// Overwrites the start of the first match with replace and leaves the rest of the match alone, so
// replace may be shorter than find. The file keeps its size and every offset in it still holds. In
// the wrong_guid case a four-byte match loses only its first byte, 0x10 becoming 0x12. If nothing
// matches, the expectation fails and the bytes come back unchanged.
std::string Patched(std::string bytes, std::string_view find, std::string_view replace) {
    const std::size_t at = bytes.find(find);
    EXPECT_NE(at, std::string::npos) << find;
    if (at != std::string::npos) bytes.replace(at, replace.size(), replace);
    return bytes;
}

// Returns the name by value, so it outlives the local help object. Errors from either step pass
// through to the caller, carrying "book.chm" as the path.
std::string ChosenIndex(std::string_view bytes, std::optional<std::string_view> wanted) {
    CompiledHelp help(bytes, "book.chm");
    return ChooseIndex(help, wanted).name;
}

struct ChoiceCase {
    const char *name;
    std::string bytes;
    // Empty when no index is asked for, which leaves the choice to the file itself.
    std::optional<std::string> wanted;
    std::string expected;  // the entry chosen, or the error's what()
};
// Test names show the case by its name, not its bytes.
void PrintTo(const ChoiceCase &c, std::ostream *out) {
    *out << c.name;
}

class IndexChoice : public testing::TestWithParam<ChoiceCase> {};

// One table serves both outcomes, because expected is compared with whichever comes out. A choice
// made where an error was due fails, since an entry name never equals the message, and so does the
// reverse. An exception of another type is not caught here and fails the test.
TEST_P(IndexChoice, PicksTheIndexTheViewerWouldOrSaysWhyNot) {
    const ChoiceCase &c = GetParam();
    try {
        EXPECT_EQ(ChosenIndex(c.bytes, c.wanted), c.expected);
    } catch (const IndexReadError &error) {
        EXPECT_EQ(error.what(), c.expected);
    }
}

// The cases fix an order of precedence: the name asked for, then the one in the system record,
// then the only .hhk entry. An index that is named but absent is an error even when another one is
// there to fall back on. Chosen entries keep their leading slash, while messages show names
// without it and with backslashes turned to slashes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, IndexChoice,
    testing::Values(
        ChoiceCase{"named_in_the_system_record", ReadBytes(ChmFixture("garden.chm")), {}, "/garden.hhk"},
        ChoiceCase{"two_indexes_none_named",
                   ReadBytes(ChmFixture("atlas.chm")),
                   {},
                   "book.chm: holds several keyword indexes and names none: people.hhk, places.hhk"},
        ChoiceCase{"chosen_by_name", ReadBytes(ChmFixture("atlas.chm")), "people.hhk", "/people.hhk"},
        ChoiceCase{"chosen_in_any_case_with_the_slash", ReadBytes(ChmFixture("atlas.chm")), "/PLACES.HHK",
                   "/places.hhk"},
        ChoiceCase{"chosen_but_absent", ReadBytes(ChmFixture("atlas.chm")), "nope.hhk",
                   "book.chm: has no entry 'nope.hhk' (keyword indexes inside: people.hhk, places.hhk)"},
        ChoiceCase{"the_only_index",
                   BuildChm({{"/a.htm", "a", {}}, {"/sub/k.hhk", kTinyIndex, {}}}),
                   {},
                   "/sub/k.hhk"},
        ChoiceCase{
            "no_index", BuildChm({{"/a.htm", "a", {}}}), {}, "book.chm: holds no keyword index (.hhk)"},
        ChoiceCase{
            "named_index_missing",
            BuildChm({{"/#SYSTEM", SystemRecordNaming("sub\\gone.hhk"), {}}, {"/other.hhk", kTinyIndex, {}}}),
            {},
            "book.chm: its keyword index 'sub/gone.hhk' is missing (keyword indexes inside: other.hhk)"},
        ChoiceCase{"named_with_a_backslash",
                   BuildChm({{"/#SYSTEM", SystemRecordNaming("sub\\k.hhk"), {}},
                             {"/sub/k.hhk", kTinyIndex, {}},
                             {"/other.hhk", kTinyIndex, {}}}),
                   {},
                   "/sub/k.hhk"},
        ChoiceCase{"chosen_over_the_one_named",
                   BuildChm({{"/#SYSTEM", SystemRecordNaming("named.hhk"), {}},
                             {"/named.hhk", kTinyIndex, {}},
                             {"/other.hhk", kTinyIndex, {}}}),
                   "other.hhk", "/other.hhk"},
        ChoiceCase{"the_only_index_in_capitals",
                   BuildChm({{"/a.htm", "a", {}}, {"/K.HHK", kTinyIndex, {}}}),
                   {},
                   "/K.HHK"}),
    [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

struct DamageCase {
    const char *name;
    std::string bytes;
    // Empty braces keep the default limits.
    CompiledHelpLimits limits;
    // The message without the "book.chm: " prefix, which the test checks through path() instead.
    std::string reason;
};
// Test names show the case by its name, not its bytes.
void PrintTo(const DamageCase &c, std::ostream *out) {
    *out << c.name;
}

class DamagedFile : public testing::TestWithParam<DamageCase> {};

// Opening, choosing and extracting all stand inside the try, because damage may show at any of the
// three. Scrambled data, for one, is reported against the entry being unpacked. Reaching the line
// after extraction is itself the failure.
TEST_P(DamagedFile, FailsWithAReasonNamingTheFile) {
    const DamageCase &c = GetParam();
    try {
        CompiledHelp help(c.bytes, "book.chm", c.limits);
        help.ExtractBytes(ChooseIndex(help, std::nullopt));
        ADD_FAILURE() << "read without error";
    } catch (const IndexReadError &error) {
        EXPECT_EQ(error.path(), "book.chm");
        EXPECT_EQ(error.reason(), c.reason);
    }
}

// Changes one limit and leaves the others at their defaults, so a case can fail only by the limit
// it means to test.
CompiledHelpLimits EntryLimit(std::uint64_t bytes) {
    CompiledHelpLimits limits;
    limits.entryBytes = bytes;
    return limits;
}

CompiledHelpLimits MemoryLimit(std::size_t bytes) {
    CompiledHelpLimits limits;
    limits.memoryBytes = bytes;
    return limits;
}

// Two kinds of damage at once. Renaming the table makes a lookup for it fail, and the chunk
// pointing to itself means that a search going on until the chain ends would never return. The
// expected result is the error about missing tables.
std::string GardenWithLoopAndNoResetTable() {
    std::string bytes = Patched(ReadBytes(ChmFixture("garden.chm")), "ResetTable", "ResetTablf");
    const std::size_t chunk = bytes.find("PMGL");
    // In a listing chunk the signature, two four-byte fields and the previous chunk's number come
    // first, which puts the next chunk's number at 0x10. Zero is a real chunk number; the end of
    // the chain is 0xFFFFFFFF.
    std::memset(bytes.data() + chunk + 0x10, 0, 4);  // the listing chunk's next chunk: itself
    return bytes;
}

// Overwrites 400 bytes, starting 2000 before the end, with a fixed pattern (11, 48, 85 and so on,
// modulo 256), so each run sees the same damage. The size stays the same, so this is not a
// truncated file. The fixture must be at least 2000 bytes long, or the index wraps.
std::string GardenWithScrambledContent() {
    std::string bytes = ReadBytes(ChmFixture("garden.chm"));
    for (std::size_t i = 0; i < 400; ++i) bytes[bytes.size() - 2000 + i] = static_cast<char>(i * 37 + 11);
    return bytes;
}

// The two oversized entries differ on purpose. A length of 1 << 40 is over the 256 MiB limit and
// is refused for that, although it also runs past the end. A length of 100000 is within the limit,
// so the end of the file, at 4449 bytes, is what stops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(DamageCase{"not_itsf",
                               "ITSX" + ReadBytes(ChmFixture("garden.chm")).substr(4),
                               {},
                               "not a compiled help file (bad header)"},
                    DamageCase{"wrong_guid",
                               Patched(ReadBytes(ChmFixture("garden.chm")), "\x10\xFD\x01\x7C", "\x12"),
                               {},
                               "not a compiled help file (bad header)"},
                    DamageCase{"header_only",
                               ReadBytes(ChmFixture("garden.chm")).substr(0, 0x40),
                               {},
                               "truncated compiled help file (its directory runs past its end)"},
                    DamageCase{"more_chunks_than_the_file_holds",
                               BuildChm({{"/k.hhk", kTinyIndex, {}}}, {.chunkCount = 1000}),
                               {},
                               "damaged compiled help file (bad directory)"},
                    DamageCase{"index_declared_huge",
                               BuildChm({{"/k.hhk", kTinyIndex, std::uint64_t{1} << 40}}),
                               {},
                               "'k.hhk' unpacks to more than 256 MiB"},
                    DamageCase{"index_runs_past_the_end",
                               BuildChm({{"/k.hhk", kTinyIndex, 100000}}),
                               {},
                               "truncated compiled help file ('k.hhk' runs past its end)"},
                    DamageCase{"index_over_the_entry_limit", BuildChm({{"/k.hhk", kTinyIndex, {}}}),
                               EntryLimit(100), "'k.hhk' unpacks to more than 100 bytes"},
                    DamageCase{"directory_over_the_memory_budget", ReadBytes(ChmFixture("garden.chm")),
                               MemoryLimit(2048),
                               "compiled help file needs more than 2048 bytes of memory to read"},
                    DamageCase{"looping_chain_and_a_table_missing",
                               GardenWithLoopAndNoResetTable(),
                               {},
                               "damaged compiled help file (its compression tables are missing)"},
                    DamageCase{"scrambled_compressed_data",
                               GardenWithScrambledContent(),
                               {},
                               "damaged compiled help file (bad compressed data in 'garden.hhk')"}),
    [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

// Limits are inclusive: an entry of exactly the limit is read, one byte more is refused.
TEST(EntryLimit, TakesAnEntryOfExactlyTheLimit) {
    const std::string bytes = BuildChm({{"/k.hhk", kTinyIndex, {}}});
    CompiledHelp exact(bytes, "book.chm", EntryLimit(kTinyIndex.size()));
    EXPECT_EQ(exact.ExtractBytes(ChooseIndex(exact, std::nullopt)), kTinyIndex);
    // Built outside EXPECT_THROW, so opening the file must succeed even though an entry is over
    // the limit. The refusal has to come from choosing or extracting.
    CompiledHelp under(bytes, "book.chm", EntryLimit(kTinyIndex.size() - 1));
    EXPECT_THROW(under.ExtractBytes(ChooseIndex(under, std::nullopt)), IndexReadError);
}

TEST(TruncatedFile, FailsCleanlyAtEveryCut) {
    for (const char *fixture : {"garden.chm", "atlas.chm"}) {
        const std::string bytes = ReadBytes(ChmFixture(fixture));
        // Starts with an empty file and stops short of the whole one. The odd step makes the cuts
        // fall at every alignment within two-, four- and eight-byte fields.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 61) {
            SCOPED_TRACE(std::string(fixture) + " cut at " + std::to_string(cut));
            const std::string_view head = std::string_view(bytes).substr(0, cut);
            // Only an IndexReadError passes; another exception type, or none, fails and is
            // reported with the cut from the trace.
            EXPECT_THROW(
                {
                    CompiledHelp help(head, "book.chm");
                    help.ExtractBytes(ChooseIndex(help, "places.hhk"));
                    help.ExtractBytes(ChooseIndex(help, std::nullopt));
                },
                IndexReadError);
        }
    }
}

TEST(CompiledIndex, ReplaysTheIndexAsOftenAsAsked) {
    const CompiledIndex index(ChmFixture("garden.chm"));
    EXPECT_EQ(index.EntryName(), "garden.hhk");
    for (int pass = 0; pass < 2; ++pass) {
        // Fresh for each pass, so the second replay is compared on its own and not appended to the
        // first.
        std::string bytes;
        index.Read([&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        });
        EXPECT_EQ(bytes, ReadBytes(ChmFixture("garden/garden.hhk")));
    }
}

// The names are swapped on purpose: compiled help under .hhk and a plain index under .chm. An
// empty file is simply not compiled help, while a missing file or a folder cannot be read and
// throws.
TEST(CompiledHelpSignature, IsReadFromTheFileNotItsName) {
    test::TempFolder folder;
    test::WriteBytes(folder / "book.hhk", ReadBytes(ChmFixture("garden.chm")));
    test::WriteBytes(folder / "index.chm", ReadBytes(ChmFixture("garden/garden.hhk")));
    test::WriteBytes(folder / "empty.chm", "");
    EXPECT_TRUE(IsCompiledHelpFile((folder / "book.hhk").string()));
    EXPECT_FALSE(IsCompiledHelpFile((folder / "index.chm").string()));
    EXPECT_FALSE(IsCompiledHelpFile((folder / "empty.chm").string()));
    EXPECT_THROW(IsCompiledHelpFile((folder / "missing.chm").string()), IndexReadError);
    EXPECT_THROW(IsCompiledHelpFile(folder.Path().string()), IndexReadError);
}

}  // namespace
}  // namespace quorvel::chm
