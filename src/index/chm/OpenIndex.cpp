#include "index/chm/OpenIndex.h"

#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"

namespace quorvel::chm {

std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex) {
    if (IsCompiledHelpFile(path)) return std::make_unique<CompiledIndex>(path, compiledIndex);
    return std::make_unique<FileSource>(path);
}

}  // namespace quorvel::chm
