/*
 * One mutex guards the queues and the flags. Strings go through full_ to the consumer and come
 * back through empty_. Both sides wait on one condition variable, hence notify_all.
 */
#include "index/html5/BatchPipe.h"

#include <utility>

namespace quorvel::html5 {

void BatchPipe::Send(std::string &batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < inFlight_ || stopped_; });
    // Stop also empties full_, so the wait can end with room in the queue; stopped_ must be tested
    // before pushing.
    if (stopped_) throw Stopped{};
    full_.push_back(std::move(batch));
    batch.clear();
    if (!empty_.empty()) {
        batch = std::move(empty_.back());
        empty_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
}

void BatchPipe::Close(std::exception_ptr error) {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

bool BatchPipe::Receive(std::string &batch) {
    std::unique_lock lock(mutex_);
    batch.clear();
    // With batchBytes 1000, room for 2500 is over the limit of 2000, so the next line frees it.
    if (batch.capacity() <= mostKeptRoom_) empty_.push_back(std::move(batch));
    batch = std::string();
    changed_.wait(lock, [this] { return !full_.empty() || closed_; });
    if (full_.empty()) {
        if (error_) std::rethrow_exception(error_);
        return false;
    }
    batch = std::move(full_.front());
    full_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
}

void BatchPipe::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        full_.clear();
    }
    changed_.notify_all();
}

}  // namespace quorvel::html5
