#include "index/html5/SortedRecords.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <queue>

#include "index/files/OutputFile.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"

namespace quorvel::html5 {

namespace {

constexpr std::size_t kPrefixBytes = 16;
constexpr std::size_t kWriteBlock = 1u << 20;

int CompareBytes(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The key's 8 bytes from `from` as a big-endian number, 0 beyond its end.
std::uint64_t PrefixOf(std::string_view key, std::size_t from = 0) {
    std::uint64_t prefix = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        prefix <<= 8;
        if (i < key.size()) prefix |= static_cast<unsigned char>(key[i]);
    }
    return prefix;
}

void PutU32(char *out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char *p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

[[noreturn]] void ScratchFailed() {
    throw OutputFileError("scratch file", std::strerror(errno));
}

// One sorted sequence of records being merged: a run in the scratch file, or the last records, which
// stay in memory.
class Cursor {
public:
    virtual ~Cursor() = default;
    // Moves to the next record; false at the end.
    virtual bool Next() = 0;
    std::string_view Key() const { return key_; }
    std::string_view Payload() const { return payload_; }

protected:
    std::string_view key_;
    std::string_view payload_;
};

// Reads one run back in pieces of a fixed size, into a buffer never cleared before it is read into.
class RunReader final : public Cursor {
public:
    RunReader(int fd, std::uint64_t at, std::uint64_t size, std::size_t buffer)
        : fd_(fd), at_(at), end_(at + size), capacity_(buffer) {}

    bool Next() override {
        if (!Fill(8)) return false;
        const char *record = buffer_.get() + start_;
        const std::uint32_t keySize = GetU32(record);
        const std::uint32_t payloadSize = GetU32(record + 4);
        if (!Fill(8 + std::size_t{keySize} + payloadSize)) ScratchFailed();
        record = buffer_.get() + start_;
        key_ = std::string_view(record + 8, keySize);
        payload_ = std::string_view(record + 8 + keySize, payloadSize);
        start_ += 8 + std::size_t{keySize} + payloadSize;
        return true;
    }

private:
    // Makes sure `need` bytes from start_ are in the buffer; false when the run has ended.
    bool Fill(std::size_t need) {
        if (filled_ - start_ >= need) return true;
        if (!buffer_ || need > capacity_) {
            // A record longer than the buffer is read whole all the same.
            capacity_ = std::max(capacity_, need);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity_);
            if (buffer_) std::memcpy(grown.get(), buffer_.get() + start_, filled_ - start_);
            buffer_ = std::move(grown);
        } else {
            std::memmove(buffer_.get(), buffer_.get() + start_, filled_ - start_);
        }
        filled_ -= start_;
        start_ = 0;
        while (filled_ < need) {
            if (at_ >= end_) return filled_ == 0 ? false : (ScratchFailed(), false);
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - filled_, end_ - at_));
            const ssize_t got = RetryOnInterrupt(
                [&] { return ::pread(fd_, buffer_.get() + filled_, want, static_cast<off_t>(at_)); });
            if (got <= 0) ScratchFailed();
            filled_ += static_cast<std::size_t>(got);
            at_ += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    int fd_;
    std::uint64_t at_;
    std::uint64_t end_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0;   // the next record
    std::size_t filled_ = 0;  // the end of what was read
};

}  // namespace

SortedRecords::~SortedRecords() {
    if (spiller_.joinable()) spiller_.join();
    if (scratch_ >= 0) ::close(scratch_);
}

void SortedRecords::Add(std::string_view key, std::string_view payload, std::string_view morePayload) {
    // Half the budget fills while the other half is written.
    const std::size_t half = budget_ / 2;
    const std::size_t payloadSize = payload.size() + morePayload.size();
    const std::size_t cost = key.size() + payloadSize + sizeof(Held);
    if (!filling_.held.empty() && filling_.Cost() + cost > half) {
        FinishSpill();
        std::swap(filling_, spilling_);
        StartSpill();
    }
    Batch &b = filling_;
    b.held.push_back({PrefixOf(key), PrefixOf(key, 8), b.arena.size(), static_cast<std::uint32_t>(key.size()),
                      static_cast<std::uint32_t>(payloadSize)});
    // Doubling up to the half budget: a small index takes little, and a large arena moves without a
    // copy.
    const std::size_t need = b.arena.size() + key.size() + payloadSize;
    if (b.arena.capacity() < need)
        b.arena.reserve(
            std::max(need, std::min(half, std::max<std::size_t>(2 * b.arena.capacity(), 64 * 1024))));
    b.arena.append(key);
    b.arena.append(payload);
    b.arena.append(morePayload);
}

void SortedRecords::Arena::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    void *grown = std::realloc(data_, capacity);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char *>(grown);
    capacity_ = capacity;
}

void SortedRecords::Sort(Batch &batch) {
    const char *arena = batch.arena.data();
    // Records are held in the order added, so their places in the arena keep equal keys in that order
    // without the extra memory of a stable sort.
    std::sort(batch.held.begin(), batch.held.end(), [arena](const Held &a, const Held &b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (a.prefix2 != b.prefix2) return a.prefix2 < b.prefix2;
        if (a.keySize > kPrefixBytes && b.keySize > kPrefixBytes) {
            const int c = CompareBytes({arena + a.at + kPrefixBytes, a.keySize - kPrefixBytes},
                                       {arena + b.at + kPrefixBytes, b.keySize - kPrefixBytes});
            if (c != 0) return c < 0;
        } else if (a.keySize != b.keySize) {
            // Equal first bytes, one of them ending there: the shorter is a prefix of the other.
            return a.keySize < b.keySize;
        }
        return a.at < b.at;
    });
}

void SortedRecords::StartSpill() {
    ++runsStarted_;
    filling_.held.clear();
    filling_.arena.clear();
    spiller_ = std::thread([this] {
        try {
            Sort(spilling_);
            WriteRun(spilling_);
        } catch (...) {
            spillError_ = std::current_exception();
        }
    });
}

void SortedRecords::FinishSpill() {
    if (spiller_.joinable()) spiller_.join();
    if (spillError_) {
        std::exception_ptr error;
        std::swap(error, spillError_);
        std::rethrow_exception(error);
    }
}

void SortedRecords::WriteRun(const Batch &batch) {
    if (scratch_ < 0) scratch_ = OpenScratchFile();
    const std::uint64_t start = scratchSize_;
    std::string block;
    block.reserve(kWriteBlock);
    const auto flush = [&] {
        if (WriteAllAt(scratch_, block, static_cast<off_t>(scratchSize_)) != 0) ScratchFailed();
        scratchSize_ += block.size();
        block.clear();
    };
    for (const Held &h : batch.held) {
        char sizes[8];
        PutU32(sizes, h.keySize);
        PutU32(sizes + 4, h.payloadSize);
        block.append(sizes, 8);
        const std::string_view record(batch.arena.data() + h.at, std::size_t{h.keySize} + h.payloadSize);
        if (record.size() >= kWriteBlock) {
            // A long record goes as it is, not copied.
            flush();
            if (WriteAllAt(scratch_, record, static_cast<off_t>(scratchSize_)) != 0) ScratchFailed();
            scratchSize_ += record.size();
            continue;
        }
        block.append(record);
        if (block.size() >= kWriteBlock) flush();
    }
    flush();
    runs_.push_back({start, scratchSize_ - start});
}

void SortedRecords::Drain(const Consumer &consume) {
    // The last records sort while the run before them is still being written.
    Sort(filling_);
    FinishSpill();
    spilling_ = Batch();
    const char *arena = filling_.arena.data();
    if (runs_.empty()) {
        for (const Held &h : filling_.held)
            consume({arena + h.at, h.keySize}, {arena + h.at + h.keySize, h.payloadSize});
        filling_ = Batch();
        return;
    }

    // The last records merge from memory; each run reads through a buffer of its share of an eighth
    // of the budget, and a record longer than that is read whole all the same.
    class InMemory final : public Cursor {
    public:
        explicit InMemory(const Batch &batch) : batch_(batch) {}
        bool Next() override {
            if (next_ == batch_.held.size()) return false;
            const Held &h = batch_.held[next_++];
            key_ = {batch_.arena.data() + h.at, h.keySize};
            payload_ = {batch_.arena.data() + h.at + h.keySize, h.payloadSize};
            return true;
        }

    private:
        const Batch &batch_;
        std::size_t next_ = 0;
    };
    const std::size_t share = std::clamp<std::size_t>(budget_ / 8 / runs_.size(), 4096, 1u << 20);
    std::vector<std::unique_ptr<Cursor>> cursors;
    cursors.reserve(runs_.size() + 1);
    for (const Run &run : runs_)
        cursors.push_back(std::make_unique<RunReader>(scratch_, run.at, run.size, share));
    cursors.push_back(std::make_unique<InMemory>(filling_));
    // Equal keys come from the earlier run first, which keeps records with equal keys in their order.
    const auto later = [&cursors](std::size_t a, std::size_t b) {
        const int c = CompareBytes(cursors[a]->Key(), cursors[b]->Key());
        return c != 0 ? c > 0 : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i]->Next()) next.push(i);
    }
    while (!next.empty()) {
        const std::size_t i = next.top();
        next.pop();
        consume(cursors[i]->Key(), cursors[i]->Payload());
        if (cursors[i]->Next()) next.push(i);
    }
    cursors.clear();
    filling_ = Batch();
    runs_.clear();
    runsStarted_ = 0;
    // The scratch file stays open, to be written again from its start, until ReleaseScratch.
    scratchSize_ = 0;
}

void SortedRecords::ReleaseScratch() {
    if (scratch_ >= 0) ::close(scratch_);
    scratch_ = -1;
    scratchSize_ = 0;
}

}  // namespace quorvel::html5
