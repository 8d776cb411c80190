#include "index/html5/SortedRecords.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <queue>

#include "index/files/OutputFile.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"

namespace quorvel::html5 {

namespace {

int CompareBytes(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void PutU32(std::string &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char *p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

[[noreturn]] void ScratchFailed() {
    throw OutputFileError("scratch file", std::strerror(errno));
}

// Reads one run back in pieces of a fixed size.
class RunReader {
public:
    RunReader(int fd, std::uint64_t at, std::uint64_t size, std::size_t buffer)
        : fd_(fd), at_(at), end_(at + size), capacity_(buffer) {}

    // Moves to the next record; false at the end of the run.
    bool Next() {
        if (!Fill(8)) return false;
        const std::uint32_t keySize = GetU32(buffer_.data() + start_);
        const std::uint32_t payloadSize = GetU32(buffer_.data() + start_ + 4);
        if (!Fill(8 + std::size_t{keySize} + payloadSize)) ScratchFailed();
        key_ = std::string_view(buffer_.data() + start_ + 8, keySize);
        payload_ = std::string_view(buffer_.data() + start_ + 8 + keySize, payloadSize);
        start_ += 8 + std::size_t{keySize} + payloadSize;
        return true;
    }
    std::string_view Key() const { return key_; }
    std::string_view Payload() const { return payload_; }

private:
    // Makes sure `need` bytes from start_ are in the buffer; false when the run has ended.
    bool Fill(std::size_t need) {
        if (buffer_.size() - start_ >= need) return true;
        buffer_.erase(0, start_);
        start_ = 0;
        while (buffer_.size() < need) {
            if (at_ >= end_) return buffer_.empty() ? false : (ScratchFailed(), false);
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(capacity_, need), end_ - at_));
            const std::size_t had = buffer_.size();
            buffer_.resize(had + want);
            const ssize_t got = RetryOnInterrupt(
                [&] { return ::pread(fd_, buffer_.data() + had, want, static_cast<off_t>(at_)); });
            if (got <= 0) ScratchFailed();
            buffer_.resize(had + static_cast<std::size_t>(got));
            at_ += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    int fd_;
    std::uint64_t at_;
    std::uint64_t end_;
    std::size_t capacity_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::string_view key_;
    std::string_view payload_;
};

}  // namespace

SortedRecords::~SortedRecords() {
    if (scratch_ >= 0) ::close(scratch_);
}

void SortedRecords::Add(std::string_view key, std::string_view payload) {
    const std::size_t cost = key.size() + payload.size() + sizeof(Held);
    if (!held_.empty() && arena_.size() + held_.size() * sizeof(Held) + cost > budget_) Spill();
    held_.push_back(
        {arena_.size(), static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(payload.size())});
    // Doubling up to the budget: a small index takes little, and while the arena moves the old copy
    // and the written part of the new one together are never more than the budget.
    const std::size_t need = arena_.size() + key.size() + payload.size();
    if (arena_.capacity() < need)
        arena_.reserve(
            std::max(need, std::min(budget_, std::max<std::size_t>(2 * arena_.capacity(), 64 * 1024))));
    arena_.append(key);
    arena_.append(payload);
}

void SortedRecords::SortHeld() {
    const char *arena = arena_.data();
    // Records are held in the order added, so their places in the arena keep equal keys in that order
    // without the extra memory of a stable sort.
    std::sort(held_.begin(), held_.end(), [arena](const Held &a, const Held &b) {
        const int c = CompareBytes({arena + a.at, a.keySize}, {arena + b.at, b.keySize});
        return c != 0 ? c < 0 : a.at < b.at;
    });
}

void SortedRecords::Spill() {
    SortHeld();
    if (scratch_ < 0) scratch_ = OpenScratchFile();
    const std::uint64_t start = scratchSize_;
    std::string block;
    block.reserve(1 << 20);
    const auto flush = [&] {
        if (WriteAllAt(scratch_, block, static_cast<off_t>(scratchSize_)) != 0) ScratchFailed();
        scratchSize_ += block.size();
        block.clear();
    };
    for (const Held &h : held_) {
        PutU32(block, h.keySize);
        PutU32(block, h.payloadSize);
        block.append(arena_, h.at, std::size_t{h.keySize} + h.payloadSize);
        if (block.size() >= (1u << 20)) flush();
    }
    flush();
    runs_.push_back({start, scratchSize_ - start});
    held_.clear();
    arena_.clear();
}

void SortedRecords::Drain(const Consumer &consume) {
    if (runs_.empty()) {
        SortHeld();
        for (const Held &h : held_)
            consume({arena_.data() + h.at, h.keySize}, {arena_.data() + h.at + h.keySize, h.payloadSize});
        held_.clear();
        std::string().swap(arena_);
        return;
    }
    if (!held_.empty()) Spill();
    std::string().swap(arena_);
    std::vector<Held>().swap(held_);

    // Each run reads through a buffer of its share of the budget; a record longer than that is read
    // whole all the same.
    const std::size_t share = std::clamp<std::size_t>(budget_ / 2 / runs_.size(), 4096, 1u << 20);
    std::vector<RunReader> readers;
    readers.reserve(runs_.size());
    for (const Run &run : runs_) readers.emplace_back(scratch_, run.at, run.size, share);
    // Equal keys come from the earlier run first, which keeps records with equal keys in their order.
    const auto later = [&readers](std::size_t a, std::size_t b) {
        const int c = CompareBytes(readers[a].Key(), readers[b].Key());
        return c != 0 ? c > 0 : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].Next()) next.push(i);
    }
    while (!next.empty()) {
        const std::size_t i = next.top();
        next.pop();
        consume(readers[i].Key(), readers[i].Payload());
        if (readers[i].Next()) next.push(i);
    }
    runs_.clear();
    ::close(scratch_);
    scratch_ = -1;
    scratchSize_ = 0;
}

}  // namespace quorvel::html5
