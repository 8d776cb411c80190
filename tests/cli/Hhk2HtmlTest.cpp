/*
 * Runs the hhk2html command through RunHhk2Html and checks what a caller sees of it: exit status,
 * standard output, standard error and the files left on disk. Expected pages come from
 * ConvertSitemapBytes, called with the same bytes, the title and the input's name exactly as given
 * on the command line, so the tests cover the command around the conversion rather than the
 * conversion. Status 0 means success, 2 a wrong command line, and 1 an input or output that cannot
 * be used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "Fixtures.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;
using test::ReadBytes;
using test::RunHhk2Html;
using test::RunResult;

// Serves both as the file or standard input given to the command and as the argument of
// ConvertSitemapBytes; the two must be the same bytes for the pages to compare equal.
const std::string kIndex =
    ClassicHeader() + CrLf({"<LI> <OBJECT type=\"text/sitemap\">", Name("Skipped"), Name("T"), Local("t.htm"),
                            "</OBJECT>", "<LI> <OBJECT type=\"text/sitemap\">", Name("Kept"), Name("Topic"),
                            Local("k.htm"), "</OBJECT>", "</UL>"});

// GoogleTest builds a new fixture object for each test, so a test may overwrite or add files in
// folder_ without affecting the next one.
class Hhk2Html : public testing::Test {
protected:
    void SetUp() override { index_ = folder_.Write("index.hhk", kIndex); }

    // Nothing but the named entries may be in the folder: no temporary file left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // The iterator leaves out "." and ".." but returns hidden files, so a leftover temporary
        // file shows up even if its name starts with a dot.
        for (const auto &entry : fs::directory_iterator(folder_.Path()))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets callers compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder_;
    std::string index_;
};

TEST_F(Hhk2Html, PrintsThePageWithDefaultOrGivenTitle) {
    const RunResult plain = RunHhk2Html({index_});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, ConvertSitemapBytes(kIndex, "", index_));
    // Checked as literal text because the comparison above would still hold if both sides lost the
    // default title or the path in it.
    EXPECT_NE(plain.out.find("Generated HTML Index from " + index_ + "</b>"), std::string::npos);
    EXPECT_EQ(plain.err, "");

    EXPECT_EQ(RunHhk2Html({"-t", "My Help", index_}).out, ConvertSitemapBytes(kIndex, "My Help", index_));
    EXPECT_EQ(RunHhk2Html({"--title=My Help", index_}).out, ConvertSitemapBytes(kIndex, "My Help", index_));
}

// The second argument of RunHhk2Html supplies standard input. The page then names its input "-",
// the operand as typed.
TEST_F(Hhk2Html, DashReadsStandardInput) {
    const RunResult result = RunHhk2Html({"-"}, kIndex);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, ConvertSitemapBytes(kIndex, "", "-"));
}

// Options and operands may come in any order, as with GNU tools; "--" ends the options. Each row says
// which file must be read and which written: an output path must never be taken for the index.
TEST_F(Hhk2Html, OptionsAndOperandsInAnyOrder) {
    // The victim is an index in its own right, so a run that reads it by mistake gives a page that
    // differs from the expected one.
    const std::string victim = folder_.Write("victim.hhk",
                                             "<UL><LI><OBJECT type=\"text/sitemap\">"
                                             "<param name=\"Name\" value=\"Victim\"></OBJECT></UL>");
    const std::string victimBytes = ReadBytes(victim);
    const std::string page = (folder_ / "new.html").string();
    const struct {
        const char *name;
        std::vector<std::string> args;  // IN, OUT and VICTIM stand for the paths
        std::string written;            // the file that must receive the page of IN; empty: standard output
    } cases[] = {
        {"output after the index", {"IN", "-o", "OUT"}, "OUT"},
        {"output before the index", {"-o", "OUT", "IN"}, "OUT"},
        {"attached short option", {"IN", "-oOUT"}, "OUT"},
        {"long option after the index", {"IN", "--output=OUT"}, "OUT"},
        {"existing index named as output", {"IN", "-o", "VICTIM"}, "VICTIM"},
        {"flag after the index", {"IN", "--verbose"}, ""},
        {"title after the index", {"IN", "-t", "T", "-o", "OUT"}, "OUT"},
        {"double dash ends the options", {"-o", "OUT", "--", "IN"}, "OUT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a row could pass on the page left by the row before. Removing a file that
        // does not exist is no error, as in the first row.
        fs::remove(page);
        // The row that writes to VICTIM replaces its contents, so they are restored before each
        // row.
        folder_.Write("victim.hhk", victimBytes);
        const auto path = [&](const std::string &arg) {
            if (arg == "IN") return index_;
            if (arg == "OUT") return page;
            if (arg == "VICTIM") return victim;
            return arg;
        };
        std::vector<std::string> args;
        bool titled = false;
        for (const std::string &arg : c.args) {
            // path() matches whole words only, so the two spellings with OUT attached are expanded
            // here: "-oOUT" becomes "-o" followed by the real path.
            args.push_back(arg == "-oOUT"          ? "-o" + page
                           : arg == "--output=OUT" ? "--output=" + page
                                                   : path(arg));
            titled = titled || arg == "-t";
        }
        // The one row with -t passes the title "T"; the others expect the default title, asked for
        // with an empty string.
        const std::string expected = ConvertSitemapBytes(kIndex, titled ? "T" : "", index_);

        const RunResult result = RunHhk2Html(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadBytes(index_), kIndex);
        if (c.written.empty()) {
            EXPECT_EQ(result.out, expected);
        } else {
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(ReadBytes(path(c.written)), expected);
        }
        if (c.written != "VICTIM") {
            EXPECT_EQ(ReadBytes(victim), victimBytes);
        }
    }
    // After "--" an option-like word is an operand: here a second one.
    const RunResult extra = RunHhk2Html({index_, "--", "--verbose"});
    EXPECT_EQ(extra.status, 2);
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the parenthesis is left open.
    EXPECT_EQ(extra.err.rfind("hhk2html: extra operand '--verbose' (", 0), 0u) << extra.err;
}

TEST_F(Hhk2Html, HelpAndVersion) {
    for (const char *flag : {"-h", "--help"}) {
        const RunResult help = RunHhk2Html({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: hhk2html", 0), 0u) << help.out;
    }
    // The project's version, then the commit when built from a git checkout.
    const RunResult version = RunHhk2Html({"--version"});
    EXPECT_EQ(version.status, 0);
    const std::string name = "hhk2html (Quorvel) " QUORVEL_VERSION;
    // Must stop the test on failure: substr below throws when the output is shorter than name.
    ASSERT_EQ(version.out.rfind(name, 0), 0u) << version.out;
    // regex_match has to cover the whole rest: a bare newline, or for example " (commit
    // 0123456789ab, modified)" and a newline.
    EXPECT_TRUE(std::regex_match(version.out.substr(name.size()),
                                 std::regex(R"(( \(commit [0-9a-f]{12}(, modified)?\))?\n)")))
        << version.out;
}

TEST_F(Hhk2Html, UsageErrorsAreOneLineAndExitTwo) {
    const struct {
        // The "\x9b" literal is split from "2J" because a hex escape takes in every hex digit that
        // follows, the 2 included.
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{}, "missing INDEX operand"},
        {{"--bogus", "x"}, "unrecognized option '--bogus'"},
        {{"-q", "x"}, "unrecognized option '-q'"},
        {{"x", "-t"}, "option '-t' requires an argument"},
        {{"a.hhk", "b.hhk"}, "extra operand 'b.hhk'"},
        // What the user typed is shown with its control bytes escaped, 8-bit CSI (9B) included.
        {{"--reader=\x1b[2J", "x"}, "invalid reader '\\x1b[2J' (sitemap or exact)"},
        {{"--format=html5",
          "--encoding=\x9b"
          "2J",
          "x"},
         "unknown encoding '\\x9b"
         "2J'"},
        // An explicit encoding in which ASCII bytes may stand for other characters cannot be honoured
        // by a reader that finds markup by its bytes: refused rather than silently overridden.
        {{"--format=html5", "--encoding=iso-2022-jp", "x"}, "unknown encoding 'iso-2022-jp'"},
        {{"--format=html5", "--encoding=UTF-7", "x"}, "unknown encoding 'UTF-7'"},
    };
    for (const auto &c : cases) {
        const RunResult result = RunHhk2Html(c.args);
        // A missing input gives status 1, so 2 here means the command line is judged before any
        // operand is opened.
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("hhk2html: " + c.problem + " (", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// A shell's <(command) hands the converter a pipe by name: it is read like standard input.
TEST_F(Hhk2Html, ReadsAnInheritedPipeByItsName) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nothing reads the pipe yet, so kIndex must fit in its buffer or this write would block. The
    // write end is closed before the run, since the reader sees end of file only once no writer is
    // left.
    ASSERT_EQ(::write(fds[1], kIndex.data(), kIndex.size()), static_cast<ssize_t>(kIndex.size()));
    ::close(fds[1]);
    // pipe() sets no close-on-exec flag, so the descriptor keeps its number in a program started
    // from here.
    const std::string name = "/dev/fd/" + std::to_string(fds[0]);
    const RunResult result = RunHhk2Html({name});
    ::close(fds[0]);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, ConvertSitemapBytes(kIndex, "", name));
    EXPECT_EQ(result.err, "");
}

TEST_F(Hhk2Html, BadInputIsOneLineAndExitOne) {
    const std::string missing = (folder_ / "missing.hhk").string();
    const std::string fifo = (folder_ / "fifo").string();
    // No process opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path, reason;
    } cases[] = {
        {missing, "No such file or directory"},
        {folder_.Path().string(), "Is a directory"},
        {fifo, "Not a regular file"},  // a FIFO with a name is refused at once, not read
    };
    for (const auto &c : cases) {
        const RunResult result = RunHhk2Html({c.path});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "hhk2html: " + c.path + ": " + c.reason + "\n");
    }
    // The names in messages are escaped as the warnings escape them.
    const std::string escaped = (folder_ / "\x1b]0;owned\x07\x9b.hhk").string();
    // The output name carries the same control bytes, but the message must be about the missing
    // input.
    const RunResult hostile = RunHhk2Html({"-o", escaped + ".htm", escaped});
    EXPECT_EQ(hostile.status, 1);
    EXPECT_EQ(hostile.err, "hhk2html: " + folder_.Path().string() +
                               "/\\x1b]0;owned\\x07\\x9b.hhk: No such file or directory\n");
}

TEST_F(Hhk2Html, OutputFileIsWrittenWholeAndKeepsItsMode) {
    // Were the old file overwritten in place without being cut, its run of "o" would remain after
    // a shorter page and fail the comparison.
    const std::string output = folder_.Write("page.htm", std::string(100000, 'o'));
    ::chmod(output.c_str(), 0640);
    const RunResult result = RunHhk2Html({"-o", output, index_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadBytes(output), ConvertSitemapBytes(kIndex, "", index_));
    // Expects 0640 as set above; the mask drops the set-id and sticky bits from the comparison.
    EXPECT_EQ(fs::status(output).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"index.hhk", "page.htm"}));
}

TEST_F(Hhk2Html, OutputThroughASymbolicLinkUpdatesItsTarget) {
    const std::string target = folder_.Write("real.htm", "old");
    // The link's target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("real.htm", folder_ / "link.htm");
    EXPECT_EQ(RunHhk2Html({"-o", (folder_ / "link.htm").string(), index_}).status, 0);
    // Renaming a finished file over the link's own path would leave a regular file here and
    // real.htm unchanged.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.htm"));
    EXPECT_EQ(ReadBytes(target), ConvertSitemapBytes(kIndex, "", index_));
}

TEST_F(Hhk2Html, FailedRunLeavesTheOldOutputUntouched) {
    const std::string output = folder_.Write("page.htm", "old page");
    // The output is usable and only the input is missing, so truncating the output before reading
    // the index would lose "old page".
    const RunResult result = RunHhk2Html({"-o", output, (folder_ / "missing.hhk").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadBytes(output), "old page");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"index.hhk", "page.htm"}));
}

TEST_F(Hhk2Html, UnwritableOutputIsOneLineAndExitOne) {
    // The folder "no" is never created, so the error comes from the output path, and the message
    // must name that path and not the index.
    const std::string noFolder = (folder_ / "no" / "page.htm").string();
    const RunResult missing = RunHhk2Html({"-o", noFolder, index_});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hhk2html: " + noFolder + ": No such file or directory\n");

    const RunResult folder = RunHhk2Html({"-o", folder_.Path().string(), index_});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "hhk2html: " + folder_.Path().string() + ": Is a directory\n");
}

}  // namespace
}  // namespace quorvel::cli
