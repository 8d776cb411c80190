#include "index/chm/BinaryIndex.h"

namespace quorvel::chm {

namespace {

// The header: a signature, flags, the block size, a format name, then the listing chain's last block,
// the root of the tree, the number of blocks, the tree's depth, the keyword count, code page and LCID.
constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::size_t kBlockSizeAt = 0x04;
constexpr std::size_t kLastListingBlockAt = 0x1A;
constexpr std::size_t kCodePageAt = 0x30;
constexpr std::size_t kLcidAt = 0x34;
// A listing block: free bytes at its end, entry count, previous and next block (0xFFFFFFFF for none).
constexpr std::size_t kListingHeaderSize = 12;
constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;
constexpr std::uint16_t kSeeAlsoFlag = 2;

[[noreturn]] void Damaged(const std::string &what) {
    throw BinaryIndexError("damaged binary keyword index (" + what + ")");
}

// A bounded reader over one block's entries.
class Cursor {
public:
    Cursor(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    std::uint16_t Word() {
        Need(2);
        const auto value = static_cast<std::uint16_t>(Byte(at_) | Byte(at_ + 1) << 8);
        at_ += 2;
        return value;
    }
    std::uint32_t Dword() {
        Need(4);
        const std::uint32_t value = static_cast<std::uint32_t>(Byte(at_)) | Byte(at_ + 1) << 8 |
                                    Byte(at_ + 2) << 16 | static_cast<std::uint32_t>(Byte(at_ + 3)) << 24;
        at_ += 4;
        return value;
    }
    // UTF-16 code units up to their terminating NUL, which is passed over.
    std::u16string Text() {
        std::u16string text;
        for (;;) {
            const std::uint16_t unit = Word();
            if (unit == 0) return text;
            text.push_back(static_cast<char16_t>(unit));
        }
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    void Need(std::size_t count) const {
        if (count > Left()) Damaged("an entry runs past the end of its block");
    }

    std::string_view bytes_;
    std::size_t at_;
};

std::uint32_t DwordAt(std::string_view bytes, std::size_t at) {
    return Cursor(bytes, at).Dword();
}

void ReadListingBlock(std::string_view block, const std::function<void(const BinaryKeyword &)> &onKeyword) {
    Cursor header(block, 0);
    const std::uint16_t free = header.Word();
    const std::uint16_t count = header.Word();
    if (free > block.size() - kListingHeaderSize) Damaged("a block claims more free space than it has");
    Cursor entries(block.substr(0, block.size() - free), kListingHeaderSize);
    BinaryKeyword keyword;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::u16string full = entries.Text();
        const std::uint16_t seeAlso = entries.Word();
        keyword.level = entries.Word();
        const std::uint32_t lastLevelAt = entries.Dword();
        entries.Dword();  // always 0
        const std::uint32_t topicCount = entries.Dword();
        keyword.topics.clear();
        keyword.seeAlso.clear();
        if (seeAlso == kSeeAlsoFlag) {
            keyword.seeAlso = entries.Text();
        } else {
            // Counted against what the block holds before anything is reserved.
            if (topicCount > entries.Left() / 4) Damaged("an entry names more topics than its block holds");
            keyword.topics.reserve(topicCount);
            for (std::uint32_t t = 0; t < topicCount; ++t) keyword.topics.push_back(entries.Dword());
        }
        entries.Dword();  // always 1
        entries.Dword();  // a running number
        // Sub-keywords are stored with the words of the levels above, "Soil, watering"; the character
        // index says where this level's words begin.
        keyword.text = lastLevelAt <= full.size() ? full.substr(lastLevelAt) : full;
        onKeyword(keyword);
    }
}

}  // namespace

BinaryIndexHeader ReadBinaryIndexHeader(std::string_view btree) {
    if (btree.size() < kHeaderSize) Damaged("shorter than its header");
    if (btree[0] != ';' || btree[1] != ')') Damaged("bad signature");
    return {DwordAt(btree, kCodePageAt), DwordAt(btree, kLcidAt)};
}

void ReadBinaryIndex(std::string_view btree, const std::function<void(const BinaryKeyword &)> &onKeyword) {
    ReadBinaryIndexHeader(btree);
    Cursor header(btree, kBlockSizeAt);
    const std::size_t blockSize = header.Word();
    if (blockSize <= kListingHeaderSize) Damaged("bad block size");
    const std::size_t blockCount = (btree.size() - kHeaderSize) / blockSize;
    if (blockCount == 0) return;  // an index of no keywords
    const auto block = [&](std::uint32_t number) {
        return btree.substr(kHeaderSize + number * blockSize, blockSize);
    };

    // The header names the last listing block; the chain is walked back from it to the first, each
    // block at most once, then read forwards.
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(blockCount, false);
    for (std::uint32_t number = DwordAt(btree, kLastListingBlockAt); number != kNoBlock;
         number = DwordAt(block(number), 4)) {
        if (number >= blockCount) Damaged("a block number past its end");
        if (seen[number]) Damaged("its chain of blocks loops");
        seen[number] = true;
        chain.push_back(number);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ReadListingBlock(block(*it), onKeyword);
}

}  // namespace quorvel::chm
