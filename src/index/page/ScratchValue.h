// A long value (PagePiece.h) that stands in a scratch space, read back as the page is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "index/files/ScratchFile.h"
#include "index/page/PagePiece.h"

namespace quorvel {

// The size bytes at offset in space; space may be none when size is 0.
class ScratchValue final : public LongValue {
public:
    ScratchValue(const ScratchSpace *space, std::uint64_t offset, std::uint64_t size)
        : space_(space), offset_(offset), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, char *to, std::size_t size) const override {
        space_->ReadAt(offset_ + offset, to, size);
    }

private:
    const ScratchSpace *space_;
    std::uint64_t offset_;
    std::uint64_t size_;
};

}  // namespace quorvel
