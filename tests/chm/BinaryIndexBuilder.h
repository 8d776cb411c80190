// Writes the binary keyword index ($WWKeywordLinks/BTree) and the topic table (#TOPICS, #STRINGS,
// #URLTBL, #URLSTR) as help compilers lay them out, for what chmcmd cannot be made to write: a file
// with no .hhk beside them, other code pages, see-also entries, chains of several blocks, damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChmBuilder.h"

namespace quorvel::test {

struct BinaryEntry {
    std::u16string keyword;  // as stored: a sub-keyword with the words of the levels above
    std::uint16_t level = 0;
    std::uint32_t lastLevelAt = 0;  // where this level's words start in keyword
    std::vector<std::uint32_t> topics;
    std::u16string seeAlso;
};

struct BinaryTopic {
    std::string title;  // bytes of the code page; empty for none
    std::string local;
};

struct BinaryIndexLayout {
    std::uint16_t blockSize = 2048;
    std::size_t entriesPerBlock = 64;
    std::uint32_t codePage = 1252;
    std::uint32_t lcid = 0x409;
};

inline void PutText16(std::string &out, const std::u16string &text) {
    for (const char16_t unit : text) PutLe(out, unit, 2);
    PutLe(out, 0, 2);
}

inline std::string BuildBinaryIndex(const std::vector<BinaryEntry> &entries,
                                    const BinaryIndexLayout &layout = {}) {
    std::vector<std::string> blocks;
    for (std::size_t first = 0; first < entries.size() || blocks.empty(); first += layout.entriesPerBlock) {
        std::string body;
        std::size_t count = 0;
        for (std::size_t i = first; i < entries.size() && count < layout.entriesPerBlock; ++i, ++count) {
            const BinaryEntry &entry = entries[i];
            PutText16(body, entry.keyword);
            PutLe(body, entry.seeAlso.empty() ? 0 : 2, 2);
            PutLe(body, entry.level, 2);
            PutLe(body, entry.lastLevelAt, 4);
            PutLe(body, 0, 4);
            PutLe(body, entry.seeAlso.empty() ? entry.topics.size() : 1, 4);
            if (entry.seeAlso.empty()) {
                for (const std::uint32_t topic : entry.topics) PutLe(body, topic, 4);
            } else {
                PutText16(body, entry.seeAlso);
            }
            PutLe(body, 1, 4);
            PutLe(body, 13 * i, 4);
        }
        const std::uint32_t number = static_cast<std::uint32_t>(blocks.size());
        const bool last = first + layout.entriesPerBlock >= entries.size();
        std::string block;
        PutLe(block, layout.blockSize - 12 - body.size(), 2);
        PutLe(block, count, 2);
        PutLe(block, number == 0 ? 0xFFFFFFFF : number - 1, 4);
        PutLe(block, last ? 0xFFFFFFFF : number + 1, 4);
        block += body;
        block.resize(layout.blockSize, '\0');
        blocks.push_back(block);
    }
    std::string btree = ";)";
    PutLe(btree, 2, 2);
    PutLe(btree, layout.blockSize, 2);
    btree += std::string("X44", 3) + std::string(13, '\0');
    PutLe(btree, 0, 4);
    PutLe(btree, blocks.size() - 1, 4);  // the last listing block
    PutLe(btree, 0, 4);                  // the root
    PutLe(btree, 0xFFFFFFFF, 4);
    PutLe(btree, blocks.size(), 4);
    PutLe(btree, 1, 2);  // depth
    PutLe(btree, entries.size(), 4);
    PutLe(btree, layout.codePage, 4);
    PutLe(btree, layout.lcid, 4);
    btree.resize(0x4C, '\0');
    for (const std::string &block : blocks) btree += block;
    return btree;
}

// The four streams of the topic table, as entries of a compiled file.
inline std::vector<ChmEntry> BuildTopicTable(const std::vector<BinaryTopic> &topics) {
    std::string table, strings(1, '\0'), urlTable, urlStrings(1, '\0');
    for (std::size_t i = 0; i < topics.size(); ++i) {
        PutLe(table, 0, 4);
        if (topics[i].title.empty()) {
            PutLe(table, 0xFFFFFFFF, 4);
        } else {
            PutLe(table, strings.size(), 4);
            strings += topics[i].title + '\0';
        }
        PutLe(table, urlTable.size(), 4);
        PutLe(table, 6, 2);
        PutLe(table, 0, 2);
        PutLe(urlTable, i, 4);
        PutLe(urlTable, i, 4);
        PutLe(urlTable, urlStrings.size(), 4);
        PutLe(urlStrings, 0, 8);
        urlStrings += topics[i].local + '\0';
    }
    return {{"/#TOPICS", table, {}},
            {"/#STRINGS", strings, {}},
            {"/#URLTBL", urlTable, {}},
            {"/#URLSTR", urlStrings, {}}};
}

// A system record that gives the language.
inline std::string SystemRecordWithLcid(std::uint32_t lcid) {
    std::string record;
    PutLe(record, 3, 4);
    PutLe(record, 4, 2);
    PutLe(record, 28, 2);
    PutLe(record, lcid, 4);
    record.append(24, '\0');
    return record;
}

}  // namespace quorvel::test
