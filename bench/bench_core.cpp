// bench_core: times the conversion core on one index file, phase by phase and as one stream, and
// reports throughput and peak memory.
//
// Every run happens in a fresh child process, so each one pays for its page faults as a real
// conversion does (a warm allocator would hide them) and its peak memory is its own.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "index/Convert.h"
#include "index/exact/EntryTable.h"
#include "index/exact/ExactPage.h"
#include "index/exact/IndexRecords.h"
#include "index/source/IndexSource.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one child reports back through its pipe.
struct Sample {
    double seconds[3] = {};     // the timed steps of the mode, in order
    std::size_t pageBytes = 0;  // keeps the work observable, and shows the page size
    // Stays 0 in RunBytes and RunFile, which see no rows; main then leaves the row count out of
    // the report.
    std::size_t rows = 0;
};

// One way of running the conversion. steps may name at most three labels, because main uses each
// label's position as the index into Sample::seconds, and run has to fill the same positions.
struct Mode {
    const char *name;
    std::vector<const char *> steps;  // labels of the timed steps
    // Runs in the child, where a std::exception it throws becomes a failed run. main also compares
    // this pointer to decide which derived rows to print.
    Sample (*run)(const std::string &path);
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The separate stages on bytes already in memory; loading the file is not timed.
Sample RunStaged(const std::string &path) {
    const std::string bytes = quorvel::ReadIndexFile(path);
    Sample sample;

    // The records, the table and the page all live until the function returns, so none of their
    // destruction is timed, and the peak memory of this mode includes all three at once.
    auto start = Clock::now();
    const quorvel::IndexRecordList records = quorvel::ReadIndexRecordsFromBytes(bytes);
    sample.seconds[0] = Since(start);

    start = Clock::now();
    const quorvel::EntryTable table = quorvel::BuildEntryTable(records);
    sample.seconds[1] = Since(start);

    start = Clock::now();
    const std::string page = quorvel::JoinPageLines(quorvel::ComposeIndexPage(table, table.size(), "", path));
    sample.seconds[2] = Since(start);

    sample.pageBytes = page.size();
    sample.rows = table.size();
    return sample;
}

// The streaming path on bytes in memory, page collected into one string.
Sample RunBytes(const std::string &path) {
    const std::string bytes = quorvel::ReadIndexFile(path);
    Sample sample;
    const auto start = Clock::now();
    const std::string page = quorvel::ConvertIndexBytes(bytes, "", path);
    sample.seconds[0] = Since(start);
    sample.pageBytes = page.size();
    return sample;
}

// Keeps only the length of what it is given, so the page adds nothing to the peak memory of the
// modes that use it.
class CountingSink final : public quorvel::ByteSink {
public:
    void Write(std::string_view bytes) override { size += bytes.size(); }
    std::size_t size = 0;
};

// Ends the chain right after the reader, so the first step pays for reading and a bare increment
// per record.
class RecordCounter final : public quorvel::RecordSink {
public:
    void OnRecord(std::string_view) override { ++count; }
    std::size_t count = 0;
};

// Ends the chain after the classifier, in the same way.
class RowCounter final : public quorvel::RowSink {
public:
    void OnRow(const quorvel::EntryRow &) override { ++count; }
    std::size_t count = 0;
};

// The streaming stages on bytes in memory, chained one more at a time: read; read and classify; read,
// classify and compose (the page discarded). The differences are what each stage costs in the stream.
Sample RunStreamedStages(const std::string &path) {
    const std::string bytes = quorvel::ReadIndexFile(path);
    Sample sample;

    // Each step starts again from the first byte with new objects, so its time includes the work
    // of the step before it. The figures are cumulative, and main subtracts them to get the cost
    // of one stage.
    auto start = Clock::now();
    RecordCounter records;
    quorvel::RecordReader reader(records);
    reader.Feed(bytes);
    reader.Finish();
    sample.seconds[0] = Since(start);

    start = Clock::now();
    RowCounter rows;
    quorvel::EntryClassifier classifier(rows);
    quorvel::RecordReader classifyingReader(classifier);
    classifyingReader.Feed(bytes);
    // The reader finishes before the classifier, so that a record handed over at the end of the
    // input still reaches a classifier that is open.
    classifyingReader.Finish();
    classifier.Finish();
    sample.seconds[1] = Since(start);

    start = Clock::now();
    CountingSink page;
    quorvel::ExactConverter converter(page, "", path);
    converter.Feed(bytes);
    converter.Finish();
    sample.seconds[2] = Since(start);

    sample.pageBytes = page.size;
    sample.rows = rows.count;
    return sample;
}

// The streaming path from the file, as the converter runs it, the page thrown away.
Sample RunFile(const std::string &path) {
    Sample sample;
    CountingSink sink;
    const auto start = Clock::now();
    // Creating the source lies inside the timed stretch, unlike the ReadIndexFile call of the
    // other modes.
    const quorvel::FileSource source(path);
    quorvel::Convert({quorvel::IndexReader::Exact, quorvel::PageFormat::Classic, "", path, std::nullopt,
                      std::nullopt, quorvel::KeywordOrder::Language},
                     source, sink);
    sample.seconds[0] = Since(start);
    sample.pageBytes = sink.size;
    return sample;
}

struct Outcome {
    std::vector<Sample> samples;
    long peakKiB = 0;  // the largest ru_maxrss of the children
};

// Forks a child that runs the mode once and sends its Sample back through a pipe, then adds the
// sample and the child's peak memory to outcome. On failure it prints a message, returns false and
// leaves outcome as it was.
bool RunInChild(const Mode &mode, const std::string &path, Outcome &outcome) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("bench_core: pipe");
        return false;
    }
    // Empties the buffer before the fork, so the child does not start with a copy of text still
    // waiting to be printed.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("bench_core: fork");
        return false;
    }
    // The child leaves through _exit on success and on a caught exception alike, so it never
    // returns into main's loop to start runs of its own.
    if (child == 0) {
        ::close(fds[0]);
        int status = 0;
        try {
            const Sample sample = mode.run(path);
            // The raw bytes of the struct can cross the pipe because both ends are the same
            // program with the same layout. A Sample is far smaller than a pipe's atomic write
            // limit, so one write and one read carry it whole.
            if (::write(fds[1], &sample, sizeof sample) != static_cast<ssize_t>(sizeof sample)) status = 1;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "bench_core: %s\n", error.what());
            status = 1;
        }
        ::_exit(status);
    }

    ::close(fds[1]);
    Sample sample;
    // The parent has closed its own write end by now, so a child that dies without writing gives
    // end of file here instead of a read that waits forever.
    const ssize_t got = ::read(fds[0], &sample, sizeof sample);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    // A signal may interrupt the wait, hence the retry. wait4 reports the usage of this one child,
    // whereas RUSAGE_CHILDREN would give the maximum over the children reaped so far.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof sample) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_core: the %s run failed\n", mode.name);
        return false;
    }
    outcome.samples.push_back(sample);
    outcome.peakKiB = std::max(outcome.peakKiB, usage.ru_maxrss);
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 9 gives 3. The list must not be empty, which ParseRuns ensures by refusing a count
// below 1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr double kMB = 1e6;

void PrintRow(const char *label, double seconds, double inputBytes) {
    std::printf("  %-48s %9.1f ms %9.0f MB/s\n", label, seconds * 1e3, inputBytes / kMB / seconds);
}

void PrintPeak(const Outcome &outcome, double inputBytes) {
    // Linux gives ru_maxrss in units of 1024 bytes while the report uses 10^6, so 102400 becomes
    // 104.9 MB.
    const double peakBytes = static_cast<double>(outcome.peakKiB) * 1024;
    std::printf("  %-48s %9.1f MB  (%.2f x the index)\n", "peak memory (ru_maxrss)", peakBytes / kMB,
                peakBytes / inputBytes);
}

// Accepts only text that is a positive number to its last character: "5x" stops short of the end,
// "" has no digits, and "0" and "-3" parse but fail the last test. runs may already be overwritten
// when it returns false.
bool ParseRuns(const char *text, int &runs) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, runs);
    return result.ec == std::errc() && result.ptr == end && runs > 0;
}

}  // namespace

int main(int argc, char **argv) {
    int runs = 5;
    if (argc < 2 || argc > 3 || (argc == 3 && !ParseRuns(argv[2], runs))) {
        std::fputs("Usage: bench_core INDEX [RUNS]  (RUNS fresh processes per mode, default 5)\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    struct stat info {};
    // The size is needed for the throughput and memory ratios, and a missing file is reported here
    // once, before a child is started.
    if (::stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "bench_core: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    const auto inputBytes = static_cast<double>(info.st_size);

    const std::array<Mode, 4> modes = {{
        {"staged",
         {"read      ReadIndexRecordsFromBytes", "classify  BuildEntryTable",
          "compose   ComposeIndexPage+JoinPageLines"},
         RunStaged},
        {"streamed stages",
         {"stream    read", "stream    read+classify", "stream    read+classify+compose (page discarded)"},
         RunStreamedStages},
        {"ConvertIndexBytes", {"stream    ConvertIndexBytes (bytes in memory)"}, RunBytes},
        {"ConvertIndexFile", {"stream    ConvertIndexFile (file, page discarded)"}, RunFile},
    }};

    std::printf("%s: %.1f MB (1 MB = 10^6 bytes); median of %d runs, each in a fresh process\n", path.c_str(),
                inputBytes / kMB, runs);
    std::printf("  MB/s is index bytes per second in every row\n");
    for (const Mode &mode : modes) {
        Outcome outcome;
        for (int r = 0; r < runs; ++r) {
            // One failed run ends the whole benchmark, as a median over fewer runs than announced
            // would mislead.
            if (!RunInChild(mode, path, outcome)) return 1;
        }
        std::vector<double> medians;
        for (std::size_t step = 0; step < mode.steps.size(); ++step) {
            std::vector<double> times;
            for (const Sample &sample : outcome.samples) times.push_back(sample.seconds[step]);
            // Each step gets its own median, so the figures of one mode may come from different
            // runs, and the total below is a sum of medians.
            medians.push_back(Median(times));
            PrintRow(mode.steps[step], medians.back(), inputBytes);
        }
        if (mode.run == RunStaged)
            PrintRow("          the three phases together", medians[0] + medians[1] + medians[2], inputBytes);
        if (mode.run == RunStreamedStages) {
            // With medians of 40, 70 and 100 ms, classify and compose each come out at 30 ms.
            PrintRow("            so classify alone", medians[1] - medians[0], inputBytes);
            PrintRow("            and compose alone", medians[2] - medians[1], inputBytes);
        }
        // Every run converts the same input, so the first sample's page size and row count stand
        // for all of them; the peak is the largest of any run.
        const Sample &first = outcome.samples.front();
        std::printf("  %-48s %9.1f MB", "page size", static_cast<double>(first.pageBytes) / kMB);
        if (first.rows) std::printf(", %zu rows", first.rows);
        std::printf("\n");
        PrintPeak(outcome, inputBytes);
        std::printf("\n");
    }
    return 0;
}
