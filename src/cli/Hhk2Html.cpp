#include "Hhk2Html.h"

#include <getopt.h>

#include <istream>
#include <memory>
#include <optional>
#include <ostream>

#include "AtomicFileSink.h"
#include "Convert.h"
#include "IndexFile.h"
#include "SitemapPage.h"

namespace quorvel::cli {

namespace {

constexpr const char *kProgram = "hhk2html";
constexpr const char *kUsage =
    "Usage: hhk2html [-t TITLE] [-o OUTPUT] [--reader=sitemap|exact] [--verbose] INDEX";

constexpr const char *kHelp = R"(Usage: hhk2html [OPTION]... INDEX
Convert an HTML Help keyword index (.hhk) into a plain HTML page whose headings are the keywords
and whose links are their topics. INDEX - reads standard input.

  -t, --title=TITLE    title shown at the top of the page
                       (default: "Generated HTML Index from INDEX")
  -o, --output=OUTPUT  write the page to OUTPUT instead of standard output;
                       OUTPUT is replaced only once the whole page is written
      --reader=READER  how to read INDEX:
                         sitemap  (the default) read it as an HTML parser
                                  would, whatever wrote it: every keyword and
                                  topic, lists nested to any depth, See Also
                                  references, any line ends, tag case, quoting
                         exact    the Quorvel window's reading, which knows
                                  one layout only; gives its page byte for byte
      --verbose        report on standard error, by line, what the sitemap
                       reader passed over: Merge references, objects with
                       nothing usable, unbalanced lists (the exit status stays)
  -h, --help           display this help and exit
      --version        output version information and exit

Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a usage error.
)";

enum class Reader { Sitemap, Exact };

struct Options {
    std::optional<std::string> title;
    std::optional<std::string> output;
    Reader reader = Reader::Sitemap;
    bool verbose = false;
    std::string index;
};

class StreamSink final : public ByteSink {
public:
    explicit StreamSink(std::ostream &out) : out_(out) {}
    void Write(std::string_view bytes) override { out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }

private:
    std::ostream &out_;
};

int UsageError(std::ostream &err, const std::string &problem) {
    err << kProgram << ": " << problem << " (" << kUsage << "; try 'hhk2html --help')\n";
    return kExitUsage;
}

// Hands standard input to consume in pieces until it ends or consume returns false.
void ReadStandardInput(std::istream &in, const ChunkConsumer &consume) {
    constexpr std::size_t kChunk = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    while (in) {
        in.read(buffer.get(), kChunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0 || !consume(std::string_view(buffer.get(), got))) break;
    }
    if (in.bad()) throw IndexReadError("-", "read error");
}

// "hhk2html: INDEX:LINE: message", one line each.
class WarningPrinter final : public SitemapWarningSink {
public:
    WarningPrinter(std::ostream &err, std::string_view index) : err_(err), index_(index) {}
    void Warn(std::uint64_t line, std::string_view message) override {
        err_ << kProgram << ": " << index_ << ':' << line << ": " << message << '\n';
    }

private:
    std::ostream &err_;
    std::string_view index_;
};

// The sitemap reader may need the input more than once, so standard input is kept, in pieces that
// are never copied again.
std::vector<std::string> KeepStandardInput(std::istream &in) {
    std::vector<std::string> blocks;
    ReadStandardInput(in, [&blocks](std::string_view chunk) {
        blocks.emplace_back(chunk);
        return true;
    });
    return blocks;
}

void ConvertSitemapIndex(const Options &options, std::istream &in, ByteSink &out, std::ostream &err) {
    const std::string title = options.title.value_or("");
    WarningPrinter printer(err, options.index);
    SitemapWarningSink *warnings = options.verbose ? &printer : nullptr;
    if (options.index == "-") {
        const std::vector<std::string> blocks = KeepStandardInput(in);
        const auto replay = [&blocks](const ChunkConsumer &consume) {
            for (const std::string &block : blocks) {
                if (!consume(block)) return;
            }
        };
        ConvertSitemap(replay, title, options.index, out, warnings);
    } else {
        ConvertSitemapFile(options.index, title, options.index, out, warnings);
    }
}

void Convert(const Options &options, std::istream &in, ByteSink &out, std::ostream &err) {
    if (options.reader == Reader::Sitemap) {
        ConvertSitemapIndex(options, in, out, err);
        return;
    }
    const std::string title = options.title.value_or("");
    if (options.index == "-") {
        IndexConverter converter(out, title, options.index);
        ReadStandardInput(in, [&converter](std::string_view chunk) { return converter.Feed(chunk); });
        converter.Finish();
    } else {
        ConvertIndexFile(options.index, title, options.index, out);
    }
}

}  // namespace

int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err) {
    // getopt wants mutable C strings; keep copies alive for the whole parse.
    std::vector<std::string> storage(args);
    std::vector<char *> argv;
    for (std::string &arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    enum { kVersion = 256, kReader, kVerbose };
    static const option kLongOptions[] = {
        {"title", required_argument, nullptr, 't'},
        {"output", required_argument, nullptr, 'o'},
        {"reader", required_argument, nullptr, kReader},
        {"verbose", no_argument, nullptr, kVerbose},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };

    Options options;
    optind = 0;  // restart getopt for every in-process run
    opterr = 0;  // we print our own one-line messages
    for (;;) {
        const int c = ::getopt_long(argc, argv.data(), ":t:o:h", kLongOptions, nullptr);
        if (c == -1) break;
        switch (c) {
            case 't': options.title = optarg; break;
            case 'o': options.output = optarg; break;
            case 'h': out << kHelp; return kExitOk;
            case kVersion: out << "hhk2html (Quorvel) " << QUORVEL_VERSION << '\n'; return kExitOk;
            case kReader:
                if (std::string_view(optarg) == "sitemap") {
                    options.reader = Reader::Sitemap;
                } else if (std::string_view(optarg) == "exact") {
                    options.reader = Reader::Exact;
                } else {
                    return UsageError(err, "invalid reader '" + std::string(optarg) + "' (sitemap or exact)");
                }
                break;
            case kVerbose: options.verbose = true; break;
            case ':': return UsageError(err, "option '" + std::string(argv[optind - 1]) + "' requires an argument");
            default: {
                const std::string bad = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                    : std::string(argv[optind - 1]);
                return UsageError(err, "unrecognized option '" + bad + "'");
            }
        }
    }
    // getopt_long has moved the operands behind the options in argv, not in storage: read them from argv.
    if (optind >= argc) return UsageError(err, "missing INDEX operand");
    if (argc - optind > 1) return UsageError(err, "extra operand '" + std::string(argv[optind + 1]) + "'");
    options.index = argv[optind];

    try {
        if (options.output) {
            AtomicFileSink file(*options.output);
            Convert(options, in, file, err);
            file.Commit();
        } else {
            StreamSink stream(out);
            Convert(options, in, stream, err);
            out.flush();
            if (!out) {
                err << kProgram << ": write error\n";
                return kExitFailure;
            }
        }
    } catch (const std::exception &error) {
        err << kProgram << ": " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace quorvel::cli
