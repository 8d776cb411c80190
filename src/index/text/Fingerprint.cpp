/*
 * Hashes a name to 128 bits with XXH3, either in one call or piece by piece through a state that
 * is reset once, on construction; both ways end in FromHash.
 */
#include "index/text/Fingerprint.h"

#include <xxhash.h>

#include <new>

namespace quorvel {

namespace {

NameFingerprint FromHash(const XXH128_hash_t &hash) {
    return {hash.low64, hash.high64};
}

}  // namespace

NameFingerprint FingerprintOf(std::string_view name) {
    return FromHash(XXH3_128bits(name.data(), name.size()));
}

struct NameFingerprinter::State {
    State() : hash(XXH3_createState()) {
        if (!hash) throw std::bad_alloc();
    }
    ~State() { XXH3_freeState(hash); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    XXH3_state_t *hash;
};

NameFingerprinter::NameFingerprinter() : state_(std::make_unique<State>()) {
    XXH3_128bits_reset(state_->hash);
}

// Defined here because unique_ptr can delete State only where it is complete. A moved-from object
// holds no state, so it must be assigned to before Add or Fingerprint.
NameFingerprinter::~NameFingerprinter() = default;
NameFingerprinter::NameFingerprinter(NameFingerprinter &&) noexcept = default;
NameFingerprinter &NameFingerprinter::operator=(NameFingerprinter &&) noexcept = default;

void NameFingerprinter::Add(std::string_view piece) {
    XXH3_128bits_update(state_->hash, piece.data(), piece.size());
}

NameFingerprint NameFingerprinter::Fingerprint() const {
    return FromHash(XXH3_128bits_digest(state_->hash));
}

}  // namespace quorvel
