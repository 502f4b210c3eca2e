// The verbs of the publisher tool. Each takes the words after the verb,
// writes its results, and throws on failure.
#pragma once

#include <string>
#include <vector>

namespace thassarin::tools {

// keygen KEY_FILE: makes a key pair, saves the private half, prints the public half.
void keygen(const std::vector<std::string>& words);

// public-key KEY_FILE: prints the public half of a saved key.
void publicKey(const std::vector<std::string>& words);

// manifest: writes a signed release manifest (see usage()).
void manifest(const std::vector<std::string>& words);

// seal --key KEY_FILE BUNDLE: seals the bundle with the code-signing key.
void seal(const std::vector<std::string>& words);

// pack BUNDLE ARCHIVE: writes a zip archive with the bundle folder at its top.
void pack(const std::vector<std::string>& words);

}  // namespace thassarin::tools
