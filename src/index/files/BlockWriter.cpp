#include "index/files/BlockWriter.h"

#include <algorithm>

namespace quorvel {

BlockWriter::BlockWriter(ByteSink &out)
    : out_(out), blocks_(std::make_unique_for_overwrite<char[]>(2 * kBlockSize)), block_(blocks_.get()) {}

BlockWriter::~BlockWriter() {
    try {
        out_.Finish();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the sink keeps the error for whoever finishes it
    }
}

void BlockWriter::Write(std::string_view bytes) {
    if (bytes.size() > kBlockSize) {
        Flush();
        out_.Write(bytes);
        return;
    }
    Commit(std::copy(bytes.begin(), bytes.end(), Room(bytes.size())));
}

void BlockWriter::Pass() {
    if (used_ == 0) return;
    // The sink holds at most one block at a time: by the time it takes this one, it is done with the
    // other.
    out_.WriteLater(std::string_view(block_, used_));
    block_ = block_ == blocks_.get() ? blocks_.get() + kBlockSize : blocks_.get();
    used_ = 0;
}

void BlockWriter::Flush() {
    Pass();
    out_.Finish();
}

}  // namespace quorvel
