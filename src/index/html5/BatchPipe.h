// Batches of bytes handed from one thread to another, so that two stages of work share the two cores:
// the producer fills a batch and sends it, the consumer receives the batches in order. At most a fixed
// number wait between them, so the producer waits when it runs ahead; batches come back to it to be
// filled again, keeping their room. Either side may stop the other: an error of the producer reaches
// the consumer, and a consumer that gives up makes the producer's next Send throw Stopped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

class BatchPipe {
public:
    // What Send throws once the consumer has stopped.
    struct Stopped {};

    // Batches of about batchBytes each; one that grew to more than twice that for a long piece is not
    // kept for reuse.
    BatchPipe(std::size_t inFlight, std::size_t batchBytes)
        : inFlight_(inFlight), mostKeptRoom_(2 * batchBytes) {}

    // The producer's side. Send hands batch over and leaves in it an empty batch to fill next (one the
    // consumer is done with, when there is one); it waits while inFlight batches are not received yet.
    void Send(std::string &batch);
    // No more batches: the consumer receives the ones sent, then the end, or error rethrown.
    void Close(std::exception_ptr error = nullptr);

    // The consumer's side. Receive gives batch back to be filled again and puts the next one into it;
    // false at the end. Rethrows the producer's error once the batches before it are received.
    bool Receive(std::string &batch);
    // The consumer wants nothing more: the producer's Send throws Stopped from now on.
    void Stop();

private:
    const std::size_t inFlight_;
    const std::size_t mostKeptRoom_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;
    std::vector<std::string> empty_;
    bool closed_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// Fields of a batch: numbers of four bytes in the machine's order (a batch never leaves the process),
// texts as their size and bytes.
inline void PutNumber32(std::string &batch, std::uint32_t n) {
    char bytes[4];
    std::memcpy(bytes, &n, 4);
    batch.append(bytes, 4);
}
inline void PutSized(std::string &batch, std::string_view text) {
    PutNumber32(batch, static_cast<std::uint32_t>(text.size()));
    batch.append(text);
}
inline std::uint32_t TakeNumber32(std::string_view &batch) {
    std::uint32_t n = 0;
    std::memcpy(&n, batch.data(), 4);
    batch.remove_prefix(4);
    return n;
}
inline std::string_view TakeSized(std::string_view &batch) {
    const std::uint32_t n = TakeNumber32(batch);
    const std::string_view text = batch.substr(0, n);
    batch.remove_prefix(n);
    return text;
}

}  // namespace quorvel::html5
