/*
 * Gathers small pieces in one block and hands them to the sink in the order they came.
 */
#include "index/files/BlockWriter.h"

#include <algorithm>

namespace quorvel {

BlockWriter::BlockWriter(ByteSink &out)
    : out_(out), block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

void BlockWriter::Write(std::string_view bytes) {
    if (bytes.size() > kBlockSize) {
        // Bytes already in the block came earlier, so they must go out first.
        Flush();
        out_.Write(bytes);
        return;
    }
    Commit(std::copy(bytes.begin(), bytes.end(), Room(bytes.size())));
}

void BlockWriter::Flush() {
    if (used_ == 0) return;
    out_.Write(std::string_view(block_.get(), used_));
    used_ = 0;
}

}  // namespace quorvel
