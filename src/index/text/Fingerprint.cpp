#include "index/text/Fingerprint.h"

#include <xxhash.h>

namespace quorvel {

NameFingerprint FingerprintOf(std::string_view name) {
    const XXH128_hash_t hash = XXH3_128bits(name.data(), name.size());
    return {hash.low64, hash.high64};
}

}  // namespace quorvel
