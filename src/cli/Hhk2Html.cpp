#include "Hhk2Html.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>

#include "ContentsCommand.h"
#include "StandardInput.h"
#include "index/Convert.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/OpenIndex.h"
#include "index/chm/TopicFolder.h"
#include "index/html5/TextDecoding.h"
#include "index/page/OutputFile.h"

namespace quorvel::cli {

namespace {

constexpr const char *kProgram = "hhk2html";
constexpr const char *kUsage =
    "Usage: hhk2html [-t TITLE] [-o OUTPUT] [--reader=sitemap|exact] [--format=classic|html5] "
    "[--encoding=NAME] [--verbose] [--contents] [--index NAME] [--topics DIR [--force]] INDEX";

constexpr const char *kHelp = R"(Usage: hhk2html [OPTION]... INDEX
Convert an HTML Help keyword index (.hhk) into a plain HTML page whose headings are the keywords
and whose links are their topics. INDEX - reads standard input. INDEX may also be a compiled help
file (.chm, known by its first bytes): its keyword index is read.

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
      --format=FORMAT  the page to write:
                         classic  (the default) the plain page of headings
                                  and links that the Quorvel window makes
                         html5    a page for the web: UTF-8, a letter bar, an
                                  id on every keyword, links that work on a
                                  web server, readable on a phone; read with
                                  the sitemap reader
      --encoding=NAME  for html5: the encoding of an index that is not UTF-8
                       (any name iconv knows: windows-1251, shift_jis, ...);
                       character references up to &yuml; then stand for its
                       bytes, as some tools wrote them (default: the charset
                       the index declares, else windows-1252; --verbose says
                       which was used)
      --verbose        report on standard error, by line, also what the
                       sitemap reader passed over: Merge references, objects
                       with nothing usable, unbalanced lists (what is lost or
                       recovered is always reported; the exit status stays)
      --contents       write the table of contents (.hhc) as a nested tree of
                       books and pages in its own order instead: INDEX is the
                       .hhc (taken as one anyway when named .hhc), or a compiled
                       help file whose .hhc is read
      --index=NAME     the index to read from a compiled help file that holds
                       several (default: the one it names, else its only .hhk)
      --topics=DIR     also write every file of the compiled help file into
                       DIR, keeping its folders, so that the page's links
                       resolve when the page is written into DIR as well
      --force          let --topics replace files that exist in DIR
  -h, --help           display this help and exit
      --version        output version information and exit

Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a usage error.
)";

struct Options {
    std::string title;
    std::optional<std::string> output;
    IndexReader reader = IndexReader::Sitemap;
    PageFormat format = PageFormat::Classic;
    bool verbose = false;
    std::optional<std::string> encoding;
    std::optional<std::string> indexName;  // in a compiled help file
    std::optional<std::string> topics;
    bool force = false;
    bool contents = false;
    std::string index;
};

class StreamSink final : public ByteSink {
public:
    explicit StreamSink(std::ostream &out) : out_(out) {}
    void Write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::ostream &out_;
};

// Whatever was written to standard output must have arrived: a full disk or a closed pipe is a failure.
int Flushed(std::ostream &out, std::ostream &err) {
    if (out.flush()) return kExitOk;
    err << kProgram << ": write error\n";
    return kExitFailure;
}

int UsageError(std::ostream &err, const std::string &problem) {
    err << kProgram << ": " << problem << " (" << kUsage << "; try 'hhk2html --help')\n";
    return kExitUsage;
}

// "hhk2html: INDEX:LINE: message" (or "hhk2html: INDEX: message" for the whole index), one line each,
// with no byte of the index or its name reaching the terminal raw. What a reader passes over by design
// is told only with --verbose.
class WarningPrinter final : public WarningSink {
public:
    WarningPrinter(std::ostream &err, std::string_view index, bool verbose)
        : err_(err), index_(Printable(index)), verbose_(verbose) {}
    void Warn(std::uint64_t line, std::string_view message) override {
        err_ << kProgram << ": " << index_;
        if (line != 0) err_ << ':' << line;
        err_ << ": " << Printable(message) << '\n';
    }
    bool WantsPassedOver() const override { return verbose_; }

private:
    std::ostream &err_;
    std::string index_;
    bool verbose_;
};

// Checks the index choice first, so that a file whose index cannot be read writes nothing.
void WriteCompiledHelpTopics(const Options &options) {
    chm::CompiledHelp help(options.index);
    chm::ChooseKeywordSource(help, options.indexName);
    std::vector<std::string> keep{options.index},
        reasons{"would replace the compiled help file being read; nothing written"};
    if (options.output) {
        keep.push_back(*options.output);
        reasons.push_back(
            "is a file of the help; the page may not replace it (choose another -o); nothing written");
    }
    chm::WriteTopics(help, *options.topics, options.force, keep, reasons);
}

// Standard input, a compiled help file's index, or the index file itself, all read alike.
void Convert(const Options &options, std::istream &in, ByteSink &out, std::ostream &err) {
    WarningPrinter printer(err, options.index, options.verbose);
    if (WantsContents(options.contents, options.index))
        return ConvertContentsOf({options.index, options.indexName, options.format == PageFormat::Html5,
                                  options.title, options.encoding},
                                 in, out, &printer);
    const std::unique_ptr<IndexSource> source = options.index == "-"
                                                    ? OpenStandardInput(in, options.indexName)
                                                    : chm::OpenIndex(options.index, options.indexName);
    quorvel::Convert({options.reader, options.format, options.title, options.index, options.encoding},
                     *source, out, &printer);
}

}  // namespace

int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err) {
    // getopt wants mutable C strings; keep copies alive for the whole parse.
    std::vector<std::string> storage(args);
    std::vector<char *> argv;
    for (std::string &arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    enum { kVersion = 256, kReader, kVerbose, kIndex, kTopics, kForce, kFormat, kEncoding, kContents };
    static const option kLongOptions[] = {
        {"title", required_argument, nullptr, 't'},
        {"output", required_argument, nullptr, 'o'},
        {"reader", required_argument, nullptr, kReader},
        {"format", required_argument, nullptr, kFormat},
        {"encoding", required_argument, nullptr, kEncoding},
        {"verbose", no_argument, nullptr, kVerbose},
        {"index", required_argument, nullptr, kIndex},
        {"topics", required_argument, nullptr, kTopics},
        {"force", no_argument, nullptr, kForce},
        {"contents", no_argument, nullptr, kContents},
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
            case 't':
                options.title = optarg;
                break;
            case 'o':
                options.output = optarg;
                break;
            case 'h':
                out << kHelp;
                return Flushed(out, err);
            case kVersion:
                out << "hhk2html (Quorvel) " << QUORVEL_VERSION << '\n';
                return Flushed(out, err);
            case kReader:
                if (std::string_view(optarg) == "sitemap") {
                    options.reader = IndexReader::Sitemap;
                } else if (std::string_view(optarg) == "exact") {
                    options.reader = IndexReader::Exact;
                } else {
                    return UsageError(err, "invalid reader '" + std::string(optarg) + "' (sitemap or exact)");
                }
                break;
            case kVerbose:
                options.verbose = true;
                break;
            case kFormat:
                if (std::string_view(optarg) == "classic" || std::string_view(optarg) == "html5") {
                    options.format =
                        std::string_view(optarg) == "html5" ? PageFormat::Html5 : PageFormat::Classic;
                } else {
                    return UsageError(err, "invalid format '" + std::string(optarg) + "' (classic or html5)");
                }
                break;
            case kEncoding:
                options.encoding = optarg;
                break;
            case kIndex:
                options.indexName = optarg;
                break;
            case kTopics:
                options.topics = optarg;
                break;
            case kForce:
                options.force = true;
                break;
            case kContents:
                options.contents = true;
                break;
            case ':':
                return UsageError(err, "option '" + std::string(argv[static_cast<std::size_t>(optind) - 1]) +
                                           "' requires an argument");
            default: {
                const std::string bad = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                    : std::string(argv[static_cast<std::size_t>(optind) - 1]);
                return UsageError(err, "unrecognized option '" + bad + "'");
            }
        }
    }
    // getopt_long has moved the operands behind the options in argv, not in storage: read them from argv.
    if (optind >= argc) return UsageError(err, "missing INDEX operand");
    if (argc - optind > 1)
        return UsageError(err,
                          "extra operand '" + std::string(argv[static_cast<std::size_t>(optind) + 1]) + "'");
    options.index = argv[static_cast<std::size_t>(optind)];
    if (options.force && !options.topics) return UsageError(err, "--force is for --topics");
    const bool html5 = options.format == PageFormat::Html5;
    if (html5 && options.reader == IndexReader::Exact)
        return UsageError(err, "--format=html5 reads with the sitemap reader, not --reader=exact");
    if (options.encoding && !html5) return UsageError(err, "--encoding is for --format=html5");
    if (options.encoding) {
        try {
            const html5::Codec known(*options.encoding);
        } catch (const html5::UnknownEncodingError &error) {
            return UsageError(err, error.what());
        }
    }

    try {
        // Only these options need the file's kind before the conversion, which learns it anyway.
        if ((options.indexName || options.topics) &&
            (options.index == "-" || !chm::IsCompiledHelpFile(options.index)))
            return UsageError(err, "--index and --topics need a compiled help file (.chm) as INDEX");
        if (options.topics) WriteCompiledHelpTopics(options);
        if (options.output) {
            RemoveOutputLeftoversOnFatalSignals();
            OutputFile file(*options.output);
            if (options.index != "-" && file.Target().IsSameFileAs(options.index)) {
                err << kProgram << ": '" << options.index << "' and '" << *options.output
                    << "' are the same file\n";
                return kExitFailure;
            }
            Convert(options, in, file, err);
            file.Commit();
        } else {
            StreamSink stream(out);
            Convert(options, in, stream, err);
            return Flushed(out, err);
        }
    } catch (const std::exception &error) {
        err << kProgram << ": " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace quorvel::cli
