// The bundle-signature checker: thassarin-codesign --verify --deep --strict BUNDLE
//
// Exits 0 when the bundle carries a seal (see seal/seal.h) signed with the
// built-in code-signing key and holds exactly what the seal lists, with no
// symbolic link leading outside it. Otherwise prints each reason on standard
// error and exits 1; a command line of any other form exits 2.
#include <iostream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "release/base64.h"
#include "seal/seal.h"

namespace {

constexpr const char* usage =
    "usage: thassarin-codesign --verify --deep --strict BUNDLE\n"
    "  Checks that BUNDLE is sealed with the built-in code-signing key and unchanged.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  if (words.size() != 4 || words[0] != "--verify" || words[1] != "--deep" ||
      words[2] != "--strict") {
    std::cerr << usage;
    return 2;
  }
  const std::string& bundle = words[3];
  const auto report = [&](const std::string& reason) {
    std::cerr << "thassarin-codesign: " << bundle << ": " << reason << '\n';
  };
  try {
    const auto key = thassarin::decodeBase64(thassarin::codeSigningPublicKey);
    if (!key) {
      report("the built-in code-signing key is not valid base64");
      return 1;
    }
    const auto problems = thassarin::tools::sealProblems(bundle, *key);
    for (const auto& problem : problems) report(problem);
    return problems.empty() ? 0 : 1;
  } catch (const std::exception& error) {
    report(error.what());
    return 1;
  }
}
