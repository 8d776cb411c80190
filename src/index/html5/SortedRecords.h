// Records (a key and a payload) given in any order and handed back in the order of their keys, in
// bounded memory: up to a budget they are held and sorted in memory; beyond it each sorted run goes to
// an unnamed scratch file, and the runs are merged as they are read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

class SortedRecords {
public:
    // What the records in memory may take, bookkeeping included, before a run goes to the scratch file.
    static constexpr std::size_t kDefaultBudget = 32u << 20;

    explicit SortedRecords(std::size_t budget = kDefaultBudget) : budget_(budget) {}
    ~SortedRecords();
    SortedRecords(const SortedRecords &) = delete;
    SortedRecords &operator=(const SortedRecords &) = delete;

    // Keys compare as bytes (memcmp, then the shorter first); keys should be unique.
    void Add(std::string_view key, std::string_view payload);

    using Consumer = std::function<void(std::string_view key, std::string_view payload)>;
    // Hands every record over in key order, once; the views are valid during the call only.
    // Throws OutputFileError when the scratch file cannot be written or read.
    void Drain(const Consumer &consume);

    std::size_t Runs() const { return runs_.size(); }

private:
    struct Held {
        std::uint64_t at;  // in arena_
        std::uint32_t keySize;
        std::uint32_t payloadSize;
    };
    struct Run {
        std::uint64_t at;  // in the scratch file
        std::uint64_t size;
    };
    void SortHeld();
    void Spill();

    std::size_t budget_;
    std::string arena_;
    std::vector<Held> held_;
    std::vector<Run> runs_;
    int scratch_ = -1;
    std::uint64_t scratchSize_ = 0;
};

}  // namespace quorvel::html5
