// Genuinely signed manifests for tests, made with the publisher's own signing code.
#pragma once

#include <string>
#include <string_view>

#include "common/signing_key.h"
#include "release/records.h"

namespace thassarin::testing {

// The development release key, whose public half the test build trusts.
const tools::SigningKey& developmentReleaseKey();

// An envelope whose payload is exactly these bytes, signed with the key.
std::string signedManifest(std::string_view payload,
                           const tools::SigningKey& key = developmentReleaseKey());

// A release that passes every rule; tests change one field at a time.
Release installableRelease();

}  // namespace thassarin::testing
