// The gate between the network and the installer: signed manifest verification.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "release/records.h"

namespace thassarin {

// The launcher's own version; releases that ask for a newer launcher are refused.
inline constexpr std::int64_t launcherVersion = 1;

// Manifests of this many bytes or more are refused before any parsing.
inline constexpr std::size_t manifestSizeBound = 1'000'000;

// The Release of a manifest signed with trustedPublicKey whose fields this
// launcher may install, or none. Never throws and never says why it refused.
// The payload is read as JSON only after its signature has verified.
std::optional<Release> authenticated(std::string_view manifest);

}  // namespace thassarin
