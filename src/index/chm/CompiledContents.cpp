/*
 * Unpacks the chosen contents entry into a scratch text while the object is being constructed, so
 * that later calls of Read replay that copy and no longer need the CompiledHelp it came from.
 */
#include "index/chm/CompiledContents.h"

namespace quorvel::chm {

const CompiledHelpEntry &ChooseContents(CompiledHelp &help, std::optional<std::string_view> wanted) {
    return ChooseEntry(help, wanted, kContentsKind);
}

CompiledContents::CompiledContents(CompiledHelp &help, std::optional<std::string_view> wanted)
    : text_(help.Path(), "contents") {
    const CompiledHelpEntry &entry = ChooseContents(help, wanted);
    entryName_ = entry.name;
    help.Extract(entry, [this](std::string_view chunk) {
        text_.Write(chunk);
        return true;
    });
}

void CompiledContents::Read(const ChunkConsumer &consume) const {
    text_.Read(consume);
}

}  // namespace quorvel::chm
