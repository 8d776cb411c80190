/*
 * Turns an input stream into an index source, choosing by its first bytes between passing the
 * stream on and holding all of it in memory. ReadStandardInput makes the choice, and
 * OpenStandardInput wraps held bytes in a source that owns them together with the help file and
 * index built on them. The encoding, title and language lookups find the compiled index behind
 * either kind of source and give nothing for others.
 */
#include "index/chm/StandardInput.h"

#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/OpenIndex.h"

namespace quorvel::chm {

namespace {

constexpr std::uint64_t kMostBytes = CompiledHelpLimits{}.totalBytes;

class CompiledInput final : public IndexSource {
public:
    CompiledInput(std::string bytes, const std::optional<std::string> &indexName)
        : bytes_(std::move(bytes)),
          help_(bytes_, std::string(kStandardInputName)),
          index_(help_, indexName) {}
    void Read(const ChunkConsumer &consume) const override { index_.Read(consume); }
    const CompiledIndex &Index() const { return index_; }

private:
    // Members are built in the order declared here: help_ takes bytes_ and index_ takes help_, so
    // in another order a constructor would get a member not yet built.
    std::string bytes_;
    CompiledHelp help_;
    CompiledIndex index_;
};

}  // namespace

StandardInputRead ReadStandardInput(std::istream &in) {
    auto stream = std::make_unique<StreamSource>(in, std::string(kStandardInputName));
    std::string first;
    stream->Read([&first](std::string_view chunk) {
        // The signature may be split over several chunks, so each adds only what first still
        // lacks; first never grows past the signature, and the subtraction cannot wrap.
        first.append(chunk.substr(0, kCompiledHelpSignature.size() - first.size()));
        return first.size() < kCompiledHelpSignature.size();
    });
    if (!HasCompiledHelpSignature(first)) return {std::move(stream), {}};
    std::string bytes;
    stream->Read([&bytes](std::string_view chunk) {
        // Checked before the append, so bytes never passes the limit and the difference cannot
        // wrap; input of exactly kMostBytes is still accepted.
        if (chunk.size() > kMostBytes - bytes.size())
            throw IndexReadError(std::string(kStandardInputName),
                                 "a compiled help file on standard input may hold at most " +
                                     SizeText(kMostBytes) + "; give its path instead");
        bytes.append(chunk);
        return true;
    });
    return {nullptr, std::move(bytes)};
}

std::unique_ptr<IndexSource> OpenStandardInput(std::istream &in,
                                               const std::optional<std::string> &indexName) {
    StandardInputRead read = ReadStandardInput(in);
    // A null stream is the sign that the bytes are in compiled.
    if (read.stream) return std::move(read.stream);
    return std::make_unique<CompiledInput>(std::move(read.compiled), indexName);
}

namespace {

// The compiled index a source from OpenIndex or OpenStandardInput is, or holds; null for other files.
const CompiledIndex *CompiledIndexOf(const IndexSource &source) {
    // The pointer leads into source and must not outlive it.
    if (const auto *compiled = dynamic_cast<const CompiledIndex *>(&source)) return compiled;
    if (const auto *input = dynamic_cast<const CompiledInput *>(&source)) return &input->Index();
    return nullptr;
}

}  // namespace

std::optional<std::string> HelpEncodingOf(const IndexSource &source) {
    const CompiledIndex *index = CompiledIndexOf(source);
    return index ? index->TextEncoding() : std::nullopt;
}

std::optional<std::string> HelpTitleOf(const IndexSource &source) {
    const CompiledIndex *index = CompiledIndexOf(source);
    return index ? index->OwnTitle() : std::nullopt;
}

std::optional<std::string> HelpLanguageOf(const IndexSource &source) {
    const CompiledIndex *index = CompiledIndexOf(source);
    return index ? index->OwnLanguage() : std::nullopt;
}

}  // namespace quorvel::chm
