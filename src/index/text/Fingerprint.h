// 128-bit fingerprints of names (xxHash's XXH3), so that sets of names as large as an index holds
// cost a fixed amount per name: two names that differ share one with a chance of about one in 2^128,
// far below that of a fault in the machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel {

struct NameFingerprint {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const NameFingerprint &, const NameFingerprint &) = default;
};

NameFingerprint FingerprintOf(std::string_view name);

}  // namespace quorvel
