// Records (a key and a payload) given in any order and handed back in the order of their keys, in
// bounded memory: up to a budget they are held and sorted in memory; beyond it each sorted run goes to
// an unnamed scratch file, and the runs are merged as they are read back.
//
// Memory: at most the budget for the records held (two halves: one filling while the other is sorted
// and written on a second thread), and while draining, reading buffers of at most an eighth of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

    // Keys compare as bytes (memcmp, then the shorter first); records with equal keys come back in
    // the order they were added. Throws OutputFileError when a run could not be written.
    // The payload may come in two parts, which are kept as one.
    void Add(std::string_view key, std::string_view payload, std::string_view morePayload = {});

    using Consumer = std::function<void(std::string_view key, std::string_view payload)>;
    // Hands every record over in key order, once; the views are valid during the call only.
    // Throws OutputFileError when the scratch file cannot be written or read.
    void Drain(const Consumer &consume);

    // Closes the scratch file (freeing what it holds takes a while for many runs), until more records
    // need it; the destructor does it too.
    void ReleaseScratch();

    // Runs given to the scratch file so far.
    std::size_t Runs() const { return runsStarted_; }

private:
    struct Held {
        // The key's first 16 bytes as two big-endian numbers (0 beyond its end): most comparisons end
        // here, without a look into the arena. Keys that begin with the same words (sort keys of
        // "printer", "printers 2", "printers 3") often share their first eight.
        std::uint64_t prefix;
        std::uint64_t prefix2;
        std::uint64_t at;  // in the batch's arena
        std::uint32_t keySize;
        std::uint32_t payloadSize;
    };
    // Bytes grown by realloc: a large block grows by moving its pages as they are, never copying them
    // into new pages that must be touched for the first time (on a virtual machine, dearer than the copy).
    class Arena {
    public:
        Arena() = default;
        ~Arena() { std::free(data_); }
        Arena(Arena &&other) noexcept
            : data_(std::exchange(other.data_, nullptr)),
              size_(std::exchange(other.size_, 0)),
              capacity_(std::exchange(other.capacity_, 0)) {}
        Arena &operator=(Arena &&other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
            return *this;
        }
        const char *data() const { return data_; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        void clear() { size_ = 0; }
        // Throws std::bad_alloc when there is no room.
        void reserve(std::size_t capacity);
        // Within the capacity reserved.
        void append(std::string_view bytes) {
            if (bytes.empty()) return;
            std::memcpy(data_ + size_, bytes.data(), bytes.size());
            size_ += bytes.size();
        }

    private:
        char *data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };
    struct Batch {
        Arena arena;
        std::vector<Held> held;
        std::size_t Cost() const { return arena.size() + held.size() * sizeof(Held); }
    };
    struct Run {
        std::uint64_t at;  // in the scratch file
        std::uint64_t size;
    };
    static void Sort(Batch &batch);
    // Sorts spilling_ and writes it as a run, on the second thread.
    void StartSpill();
    // Waits for the run being written; rethrows what went wrong there.
    void FinishSpill();
    void WriteRun(const Batch &batch);

    std::size_t budget_;
    Batch filling_;
    Batch spilling_;
    std::thread spiller_;
    std::exception_ptr spillError_;
    std::vector<Run> runs_;  // written by the second thread while a spill is under way
    std::size_t runsStarted_ = 0;
    int scratch_ = -1;
    std::uint64_t scratchSize_ = 0;
};

}  // namespace quorvel::html5
