// Built-in settings of the launcher: constants fixed at build time, never read
// from a file, the environment or a preference.
#pragma once

#include <string_view>

#include "build_settings.h"

namespace thassarin {

// The release signer's Ed25519 public key: 32 bytes in standard base64.
inline constexpr std::string_view trustedPublicKey = THASSARIN_TRUSTED_PUBLIC_KEY;

// The bundle identifier that every game bundle must carry.
inline constexpr std::string_view gameBundleID = "com.Hollowmere.---------------";

// DNS name of the release server; the only host the launcher downloads from.
inline constexpr std::string_view releaseHost = THASSARIN_RELEASE_HOST;

// Where the signed release manifest is published.
inline constexpr std::string_view releaseURL =
    "https://" THASSARIN_RELEASE_HOST "/thassarin/release.json";

// The public half of the key that seals game bundles; read by the signature tool.
inline constexpr std::string_view codeSigningPublicKey = THASSARIN_CODE_SIGNING_PUBLIC_KEY;

struct Colour {
  double red;
  double green;
  double blue;
  double alpha;
};

inline constexpr Colour fantasyGold{0.78, 0.63, 0.34, 1.0};
inline constexpr Colour fantasyCream{0.95, 0.89, 0.74, 1.0};

}  // namespace thassarin
