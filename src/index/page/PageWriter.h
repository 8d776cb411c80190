// Page lines to bytes. Lines arrive as pieces (PagePiece.h), are written into a reused block, and reach
// the sink in large writes, so that writing costs about as much as copying.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "index/files/BlockWriter.h"
#include "index/files/ByteSink.h"
#include "index/page/PagePiece.h"

namespace quorvel {

inline constexpr std::string_view kLineEnd = "\r\n";

// Receives the page one line at a time, each line given as pieces to be joined, each written as its
// kind says (WritePiece).
class PageLineSink {
public:
    virtual ~PageLineSink() = default;
    virtual void Line(std::initializer_list<PagePiece> pieces) = 0;
};

// Writes each line followed by CR LF.
class PageWriter final : public PageLineSink {
public:
    static constexpr std::size_t kBlock = kBlockSize;

    explicit PageWriter(ByteSink &out);

    void Line(std::initializer_list<PagePiece> pieces) override;
    void Flush();

private:
    // A line that does not fit the block goes through it in slices.
    void WriteLongLine(std::initializer_list<PagePiece> pieces);
    // A long value, read back and written a slice at a time.
    void WriteLongValue(const LongValue &value, PieceKind kind);

    // Lines are copied in with no size checks beyond one per line.
    BlockWriter block_;
};

}  // namespace quorvel
