// Ed25519 signature verification (RFC 8032, pure: no pre-hash, no context).
#pragma once

#include <string_view>

namespace thassarin {

// True when signature is a valid 64-byte Ed25519 signature of message under
// the 32-byte raw public key. Wrong lengths give false. Never throws.
bool verifyEd25519(std::string_view publicKey, std::string_view signature,
                   std::string_view message) noexcept;

}  // namespace thassarin
