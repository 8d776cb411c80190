// A compiled help file on standard input is known by its first bytes, as on disk: its keyword index
// gives the same page as when its path is given, and its faults the same messages.
#include <gtest/gtest.h>

#include "RunHhk2Html.h"
#include "TestFiles.h"

namespace quorvel::cli {
namespace {

using test::ChmFixture;
using test::RunHhk2Html;
using test::RunResult;

TEST(StandardInput, CompiledFileGivesThePageOfItsPath) {
    for (const char *fixture : {"garden.chm", "lexicon.chm"}) {
        SCOPED_TRACE(fixture);
        const RunResult fromPath = RunHhk2Html({"-t", "Index", ChmFixture(fixture)});
        const RunResult fromInput = RunHhk2Html({"-t", "Index", "-"}, test::ReadBytes(ChmFixture(fixture)));
        EXPECT_EQ(fromInput.status, 0) << fromInput.err;
        EXPECT_EQ(fromInput.out, fromPath.out);
        EXPECT_NE(fromInput.out.find("<a href="), std::string::npos);
    }
}

TEST(StandardInput, CompiledFileFaultsAreReported) {
    const struct {
        std::string bytes;
        std::string err;
    } cases[] = {
        {test::ReadBytes(ChmFixture("atlas.chm")),
         "hhk2html: -: holds several keyword indexes and names none: people.hhk, places.hhk\n"},
        {test::ReadBytes(ChmFixture("garden.chm")).substr(0, 9000),
         "hhk2html: -: truncated compiled help file ('garden.hhk' runs past its end)\n"},
        {"ITSF", "hhk2html: -: truncated compiled help file (its directory runs past its end)\n"},
    };
    for (const auto &c : cases) {
        const RunResult result = RunHhk2Html({"-"}, c.bytes);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace quorvel::cli
