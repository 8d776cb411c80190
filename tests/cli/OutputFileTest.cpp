// hhk2html -o: which files it writes and how, what it refuses, and that no failure, signal or kill
// leaves anything behind in the output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/files/BlockWriter.h"
#include "index/files/OutputFile.h"

namespace quorvel::cli {
namespace {

namespace fs = std::filesystem;
using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;
using test::ReadBytes;

std::string Entry(int n) {
    return CrLf({"<LI> <OBJECT type=\"text/sitemap\">", Name("Keyword " + std::to_string(n)), Name("Topic"),
                 Local("t" + std::to_string(n) + ".htm"), "</OBJECT>"});
}
const std::string kIndex = ClassicHeader() + Entry(1) + Entry(2) + "</UL>\r\n";

// Makes the system refuse O_TMPFILE to this process, as some file systems do, so that the named
// temporary file and its removal are what is tested.
void RefuseUnnamedFiles() {
    constexpr auto kTmpfileBit = static_cast<unsigned>(O_TMPFILE & ~O_DIRECTORY);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(126);
}

// hhk2html as its own process on args, standard input read from the file input; returns its exit
// status (or 128 + the signal that ended it).
int RunProcess(const std::vector<std::string> &args, const std::string &input, bool withoutUnnamedFiles) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int null = ::open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0) ::_exit(125);
        ::dup2(in, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (withoutUnnamedFiles) RefuseUnnamedFiles();
        std::vector<char *> argv{const_cast<char *>("hhk2html")};
        for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(HHK2HTML_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

class OutputFile : public testing::Test {
protected:
    // Also called by the tables, to start each case from a folder holding only the index.
    void SetUp() override {
        folder_.Empty();
        index_ = folder_.Write("index.hhk", kIndex);
        page_ = ConvertIndexBytes(kIndex, "", index_);
    }

    std::string At(const std::string &name) const { return (folder_ / name).string(); }
    static mode_t Mode(const std::string &path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    test::RunResult Run(const std::string &output, const std::string &index) const {
        test::RunResult result = test::RunHhk2Html({"--reader=exact", "-o", output, index});
        EXPECT_EQ(result.out, "");
        return result;
    }

    // Every entry of the folder, hidden ones included, with what it is and holds.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto &entry : fs::directory_iterator(folder_.Path())) {
            const std::string path = entry.path().string();
            const auto status = fs::symlink_status(entry.path());
            std::string &what = entries[entry.path().filename().string()];
            if (fs::is_symlink(status)) {
                what = "link to " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_regular_file(status)) {
                what = "file " + std::to_string(Mode(path)) + ": " + ReadBytes(path);
            } else {
                what = "type " + std::to_string(static_cast<int>(status.type()));
            }
        }
        return entries;
    }

    test::TempFolder folder_;
    std::string index_;
    std::string page_;
};

// What a run writes: the page lands in the file the system's own lookup finds.
TEST_F(OutputFile, IsWrittenWhereTheSystemFollowsThePath) {
    const struct {
        const char *name;
        std::function<void()> setup;
        std::string output;
        std::string written;  // the file that must hold the page
    } cases[] = {
        {"a new file", [] {}, "new.htm", "new.htm"},
        {"through a link, which stays",
         [&] {
             folder_.Write("real.htm", "old");
             fs::create_symlink("real.htm", folder_ / "link.htm");
         },
         "link.htm", "real.htm"},
        {"through a dangling link, making its target",
         [&] { fs::create_symlink("made.htm", folder_ / "dangling.htm"); }, "dangling.htm", "made.htm"},
    };
    for (const auto &c : cases) {
        SetUp();
        c.setup();
        const test::RunResult result = Run(At(c.output), index_);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(ReadBytes(At(c.written)), page_) << c.name;
        const bool throughLink = c.output != c.written;
        EXPECT_EQ(fs::is_symlink(At(c.output)), throughLink) << c.name;
        EXPECT_EQ(Snapshot().size(), throughLink ? 3u : 2u)
            << c.name;  // the index, the page, the link: nothing else
    }
}

// A page of many blocks goes out on the writer's second thread while the next block is filled;
// pieces of every size, and pieces larger than a block (written at once, after what waits), arrive
// whole and in order, and nothing is in place before Commit.
TEST_F(OutputFile, ManyBlocksArriveWholeAndInOrder) {
    const std::string path = At("page.htm");
    folder_.Write("page.htm", "old page");
    std::string expected;
    {
        quorvel::OutputFile file(path);
        BlockWriter block(file);
        for (std::size_t i = 0; expected.size() < 5 * kBlockSize; ++i) {
            const std::size_t size = i % 97 == 0 ? kBlockSize + 3 * i : i % 300;
            std::string piece(size, static_cast<char>('a' + i % 26));
            if (!piece.empty()) piece.back() = '\n';
            block.Write(piece);
            expected += piece;
        }
        block.Flush();
        EXPECT_EQ(ReadBytes(path), "old page");
        file.Commit();
    }
    EXPECT_EQ(ReadBytes(path), expected);
}

// What a run refuses: one line, exit 1, and the folder exactly as it was.
TEST_F(OutputFile, RefusesWhatIsNotARegularFileOrIsTheIndex) {
    const struct {
        const char *name;
        std::function<std::string()> setup;  // gives the output path
        std::function<std::string(const std::string &output)> message;
    } cases[] = {
        {"a link loop",
         [&] {
             fs::create_symlink("loop2", folder_ / "loop1");
             fs::create_symlink("loop1", folder_ / "loop2");
             return At("loop1");
         },
         [](const std::string &out) { return out + ": Too many levels of symbolic links"; }},
        {"a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
             return At("fifo");
         },
         [](const std::string &out) { return out + ": Not a regular file"; }},
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, At("socket").c_str(), sizeof address.sun_path - 1);
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
             ::close(fd);
             return At("socket");
         },
         [](const std::string &out) { return out + ": Not a regular file"; }},
        {"a device", [] { return std::string("/dev/null"); },
         [](const std::string &out) { return out + ": Not a regular file"; }},
        {"a link to a device",
         [&] {
             fs::create_symlink("/dev/null", folder_ / "null");
             return At("null");
         },
         [](const std::string &out) { return out + ": Not a regular file"; }},
        {"a folder",
         [&] {
             fs::create_directory(folder_ / "folder");
             return At("folder");
         },
         [](const std::string &out) { return out + ": Is a directory"; }},
        {"the index itself", [&] { return index_; },
         [&](const std::string &out) { return "'" + index_ + "' and '" + out + "' are the same file"; }},
        {"the index through a link",
         [&] {
             fs::create_symlink("index.hhk", folder_ / "page.htm");
             return At("page.htm");
         },
         [&](const std::string &out) { return "'" + index_ + "' and '" + out + "' are the same file"; }},
    };
    for (const auto &c : cases) {
        SetUp();
        const std::string output = c.setup();
        const auto before = Snapshot();
        const test::RunResult result = Run(output, index_);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, "hhk2html: " + c.message(output) + "\n") << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// The output is the index however the index is named: through a link to the output, or as standard
// input that the shell opened on it (also as /dev/stdin).
TEST_F(OutputFile, RefusesTheIndexNamedThroughALinkOrGivenAsStandardInput) {
    folder_.Write("page.htm", kIndex);
    fs::create_symlink("page.htm", folder_ / "idx.hhk");
    const auto before = Snapshot();
    const test::RunResult linked = Run(At("page.htm"), At("idx.hhk"));
    EXPECT_EQ(linked.status, 1);
    EXPECT_EQ(linked.err,
              "hhk2html: '" + At("idx.hhk") + "' and '" + At("page.htm") + "' are the same file\n");
    EXPECT_EQ(Snapshot(), before);
    for (const std::string &output : {At("page.htm"), std::string("/dev/stdin")}) {
        EXPECT_EQ(RunProcess({"-o", output, "-"}, At("page.htm"), false), 1) << output;
        EXPECT_EQ(Snapshot(), before) << output;
    }
}

TEST_F(OutputFile, FailedRunLeavesNothingBehind) {
    // A dangling link's target is made to find where the page goes; a run that fails removes it.
    fs::create_symlink("made.htm", folder_ / "dangling.htm");
    auto before = Snapshot();
    const std::string missing = At("missing.hhk");
    const test::RunResult unreadable = Run(At("dangling.htm"), missing);
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "hhk2html: " + missing + ": No such file or directory\n");
    EXPECT_EQ(Snapshot(), before);

    // A write failing partway (a file-size limit, its signal ignored) keeps the old page whole.
    folder_.Write("page.htm", "old page");
    before = Snapshot();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const test::RunResult tooLarge = Run(At("page.htm"), index_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_EQ(tooLarge.err, "hhk2html: " + At("page.htm") + ": File too large\n");
    EXPECT_EQ(Snapshot(), before);

    // Where unnamed files are refused, the named temporary file goes again when the index cannot be read.
    for (const bool pageExists : {false, true}) {
        SetUp();
        if (pageExists) folder_.Write("page.htm", "old page");
        before = Snapshot();
        EXPECT_EQ(RunProcess({"-o", At("page.htm"), At("missing.hhk")}, "/dev/null", true), 1);
        EXPECT_EQ(Snapshot(), before) << (pageExists ? "over a page" : "a new page");
    }
}

TEST_F(OutputFile, KeepsPermissionsButNotSetIdBitsAndNewFilesFollowTheUmask) {
    const std::string existing = folder_.Write("page.htm", "old");
    ASSERT_EQ(::chmod(existing.c_str(), 06750), 0);
    ASSERT_EQ(Run(existing, index_).status, 0);
    EXPECT_EQ(Mode(existing), 0750u);

    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        const std::string fresh = At("new-" + std::to_string(mask) + ".htm");
        const mode_t saved = ::umask(mask);
        const test::RunResult result = Run(fresh, index_);
        ::umask(saved);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(Mode(fresh), 0666u & ~mask) << "umask " << mask;
    }
}

TEST_F(OutputFile, KeepsTheOwnerWhenRunAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string existing = folder_.Write("page.htm", "old");
    ASSERT_EQ(::chown(existing.c_str(), 65534, 65534), 0);
    ASSERT_EQ(Run(existing, index_).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(ReadBytes(existing), page_);
}

// With fs.protected_symlinks on, root may not follow another user's link in a sticky world-writable
// folder; `>` fails there, and so must -o.
TEST_F(OutputFile, HonoursProtectedSymlinks) {
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int protectedSymlinks = 0;
    setting >> protectedSymlinks;
    if (::geteuid() != 0 || protectedSymlinks != 1)
        GTEST_SKIP() << "needs root and fs.protected_symlinks = 1";
    const std::string victim = folder_.Write("victim.htm", "precious");
    fs::create_directory(folder_ / "sticky");
    ASSERT_EQ(::chmod(At("sticky").c_str(), 01777), 0);
    const std::string link = At("sticky/page.htm");
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const test::RunResult result = Run(link, index_);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "hhk2html: " + link + ": Permission denied\n");
    EXPECT_EQ(ReadBytes(victim), "precious");
}

// hhk2html as its own process, reading an index from a pipe and writing it with -o, ended from outside.
class KilledRun : public OutputFile {
protected:
    struct Child {
        pid_t pid;
        int input;  // the write end of its standard input
    };

    // withoutUnnamedFiles makes the system refuse O_TMPFILE, as some file systems do, so the named
    // temporary file and its removal on signals are what is tested.
    Child Start(const std::string &output, bool withoutUnnamedFiles,
                rlim_t fileSizeLimit = RLIM_INFINITY) const {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[0], STDIN_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM})
                std::signal(signal, SIG_DFL);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit fileSize{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            if (withoutUnnamedFiles) RefuseUnnamedFiles();
            ::execl(HHK2HTML_PATH, "hhk2html", "--reader=exact", "-o", output.c_str(), "-", nullptr);
            ::_exit(127);
        }
        ::close(pipeFds[0]);
        return {pid, pipeFds[1]};
    }

    static constexpr int kEntriesPerFeed = 2000;
    // Far more than the converter needs to write its first mebibyte, even on a loaded machine.
    static constexpr auto kFeedTimeLimit = std::chrono::seconds(30);

    // Feeds the child index entries until it has written at least bytes of its page. False when it
    // died first or did not get there in time.
    static bool FeedUntilWritten(const Child &child, std::size_t bytes) {
        std::string block = ClassicHeader();
        for (int n = 0; n < kEntriesPerFeed; ++n) block += Entry(n);
        const auto deadline = std::chrono::steady_clock::now() + kFeedTimeLimit;
        while (Written(child.pid) < bytes) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (::write(child.input, block.data(), block.size()) < 0) return false;  // the child died
            block = Entry(7);
            for (int n = 0; n < kEntriesPerFeed; ++n) block += Entry(n);
        }
        return true;
    }
    static std::size_t Written(pid_t pid) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        std::size_t value = 0;
        while (io >> key >> value) {
            if (key == "wchar:") return value;
        }
        return 0;
    }
    static int EndSignal(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }
};

TEST_F(KilledRun, LeavesTheFolderAsItWas) {
    constexpr std::size_t kKillAfterBytes = 1 << 20;  // well into the page, with many writes behind
    constexpr rlim_t kFileSizeLimit = 64 * 1024;
    ::signal(SIGPIPE, SIG_IGN);  // writing to a child that died must not end the test
    for (const bool withoutUnnamedFiles : {false, true}) {
        // A kill cannot be caught: only an unnamed file is sure to vanish then.
        std::vector<int> signals{SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM};
        if (!withoutUnnamedFiles) signals.push_back(SIGKILL);
        for (const int signal : signals) {
            SetUp();
            folder_.Write("page.htm", "old page");
            fs::create_symlink("made.htm", folder_ / "dangling.htm");
            const auto before = Snapshot();
            for (const char *output : {"page.htm", "dangling.htm", "new.htm"}) {
                const Child child = Start(At(output), withoutUnnamedFiles);
                EXPECT_TRUE(FeedUntilWritten(child, kKillAfterBytes))
                    << output << ": the converter was not writing when it was to be killed";
                ::kill(child.pid, signal);
                ::close(child.input);
                EXPECT_EQ(EndSignal(child.pid), signal) << output << ' ' << strsignal(signal);
                EXPECT_EQ(Snapshot(), before)
                    << output << ' ' << strsignal(signal) << " without O_TMPFILE " << withoutUnnamedFiles;
            }
        }
        // A file-size limit ends the run with SIGXFSZ partway through the page.
        SetUp();
        folder_.Write("page.htm", "old page");
        const auto before = Snapshot();
        const Child child = Start(At("page.htm"), withoutUnnamedFiles, kFileSizeLimit);
        EXPECT_FALSE(FeedUntilWritten(child, kKillAfterBytes)) << "the file-size limit did not end the run";
        ::close(child.input);
        EXPECT_EQ(EndSignal(child.pid), SIGXFSZ);
        EXPECT_EQ(Snapshot(), before) << "without O_TMPFILE " << withoutUnnamedFiles;
    }
}

}  // namespace
}  // namespace quorvel::cli
