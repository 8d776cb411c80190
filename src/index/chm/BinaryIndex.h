// The keyword index a help compiler stores in binary form ($WWKeywordLinks/BTree), beside the .hhk or
// instead of it: a header, then blocks of a fixed size. The listing blocks, chained from first to last,
// hold the keywords in order; each names its topics by their number in the topic table (#TOPICS).
// The bytes are untrusted: every offset, count and chain link is checked, and a chain that loops or
// leaves the file is reported as damage, never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::chm {

// Where the binary index lies in a compiled help file.
inline constexpr std::string_view kBinaryIndexEntry = "/$WWKeywordLinks/BTree";

// The binary index is damaged; what() says how.
class BinaryIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BinaryKeyword {
    std::u16string text;                // this level's words only ("watering" of "Soil, watering")
    std::size_t level = 0;              // 0 for a keyword, 1 for its sub-keywords, ...
    std::u16string seeAlso;             // the keyword named instead of topics; empty when it has topics
    std::vector<std::uint32_t> topics;  // numbers in the topic table, in stored order
};

struct BinaryIndexHeader {
    std::uint32_t codePage = 0;  // of the file's other text (titles); 0 when not given
    std::uint32_t lcid = 0;
};

// Reads the header alone. Throws BinaryIndexError.
BinaryIndexHeader ReadBinaryIndexHeader(std::string_view btree);

// Hands every keyword to onKeyword in stored order. Throws BinaryIndexError.
void ReadBinaryIndex(std::string_view btree, const std::function<void(const BinaryKeyword &)> &onKeyword);

}  // namespace quorvel::chm
