// The publisher's side of a release: keys, signed manifests, sealed bundles
// and archives. Run without arguments for the list of verbs.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "verbs.h"

namespace {

// Printed on standard error for a missing or unknown verb, with exit status 2. A verb's own
// failure instead exits 1 with a one-line message.
constexpr const char* usage = R"(usage: thassarin-publish VERB ...

  keygen KEY_FILE
      Makes an Ed25519 key pair, saves its private half to KEY_FILE (a new
      file, mode 0600) and prints the public half in base64.
  public-key KEY_FILE
      Prints the base64 public half of a saved key.
  manifest --key KEY_FILE [--out FILE] RELEASE
      Writes a signed release manifest. RELEASE is either --payload FILE
      (the exact payload bytes to sign) or --version V --url URL
      --minimum-os VERSION with --archive ZIP (size and SHA-256 computed)
      or --size N --sha256 HEX, and optionally --platform (macos),
      --architecture (arm64), --note TEXT (repeatable) and
      --minimum-launcher-version N.
  seal --key KEY_FILE BUNDLE
      Seals the game bundle: lists every folder, file (SHA-256 and
      executable bit) and symbolic link in it, signs the list with the
      code-signing key and writes both to BUNDLE/Contents/_CodeSignature,
      replacing an older seal. Refuses links that lead outside the bundle.
  pack BUNDLE ARCHIVE
      Writes a zip archive (replacing ARCHIVE) holding the bundle folder,
      whose name must end in .app, at its top level, with the files'
      modes and the symbolic links as they are.
)";

}  // namespace

int main(int argc, char** argv) {
  using Verb = void (*)(const std::vector<std::string>&);
  // Each verb receives only the words after its name and reports failure by throwing.
  const std::map<std::string, Verb> verbs = {
      {"keygen", thassarin::tools::keygen},
      {"public-key", thassarin::tools::publicKey},
      {"manifest", thassarin::tools::manifest},
      {"seal", thassarin::tools::seal},
      {"pack", thassarin::tools::pack},
  };
  // Skips the program name and the verb. std::min keeps the start within argv when argc is 0 or 1,
  // which gives an empty list.
  const std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
  // With no verb word the lookup is skipped and the usage is shown.
  const auto verb = argc >= 2 ? verbs.find(argv[1]) : verbs.end();
  if (verb == verbs.end()) {
    std::cerr << usage;
    return 2;
  }
  try {
    // Returns 0 only once the verb has finished without throwing.
    verb->second(words);
    return 0;
  } catch (const std::exception& error) {
    // argv[1] exists here because a verb was found, and finding one needs argc of at least 2.
    std::cerr << "thassarin-publish " << argv[1] << ": " << error.what() << '\n';
    return 1;
  }
}
