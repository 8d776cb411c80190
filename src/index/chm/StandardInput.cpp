#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/OpenIndex.h"

namespace quorvel::chm {

namespace {

constexpr std::string_view kName = "-";
constexpr std::uint64_t kMostBytes = CompiledHelpLimits{}.totalBytes;

// libmspack reads an archive by seeking through it, which a pipe cannot do: the file is held in memory,
// up to as much as its entries may unpack to.
class CompiledInput final : public IndexSource {
public:
    CompiledInput(std::string bytes, const std::optional<std::string> &indexName)
        : bytes_(std::move(bytes)), help_(bytes_, std::string(kName)), index_(help_, indexName) {}
    void Read(const ChunkConsumer &consume) const override { index_.Read(consume); }

private:
    std::string bytes_;
    CompiledHelp help_;
    CompiledIndex index_;
};

}  // namespace

std::unique_ptr<IndexSource> OpenStandardInput(std::istream &in,
                                               const std::optional<std::string> &indexName) {
    auto stream = std::make_unique<StreamSource>(in, std::string(kName));
    std::string first;
    stream->Read([&first](std::string_view chunk) {
        first.append(chunk.substr(0, kCompiledHelpSignature.size() - first.size()));
        return first.size() < kCompiledHelpSignature.size();
    });
    if (!HasCompiledHelpSignature(first)) return stream;
    std::string bytes;
    stream->Read([&bytes](std::string_view chunk) {
        if (chunk.size() > kMostBytes - bytes.size())
            throw IndexReadError(std::string(kName),
                                 "a compiled help file on standard input may hold at most " +
                                     SizeText(kMostBytes) + "; give its path instead");
        bytes.append(chunk);
        return true;
    });
    return std::make_unique<CompiledInput>(std::move(bytes), indexName);
}

}  // namespace quorvel::chm
