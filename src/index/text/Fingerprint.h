// 128-bit fingerprints of names (xxHash's XXH3), so that sets of names as large as an index holds
// cost a fixed amount per name: two names that differ share one with a chance of about one in 2^128,
// far below that of a fault in the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvel {

struct NameFingerprint {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const NameFingerprint &, const NameFingerprint &) = default;
};

NameFingerprint FingerprintOf(std::string_view name);

// The fingerprint of a name given in pieces of any size: the same as FingerprintOf of them joined,
// for a name too long to hold whole.
class NameFingerprinter {
public:
    NameFingerprinter();
    ~NameFingerprinter();
    NameFingerprinter(NameFingerprinter &&) noexcept;
    NameFingerprinter &operator=(NameFingerprinter &&) noexcept;

    void Add(std::string_view piece);
    // The fingerprint of all pieces added so far.
    NameFingerprint Fingerprint() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel
