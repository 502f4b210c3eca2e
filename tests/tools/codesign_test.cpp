// The bundle-signature tool and the publisher's seal verb, as real programs on
// real bundles.
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/signing_key.h"
#include "platform/files.h"
#include "release/base64.h"
#include "seal/seal.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

using testing::builtProgram;
using testing::Outcome;
using testing::runProgram;
using testing::writeText;

// A name that needs every escape of the seal's text form, and how it is written.
const std::string oddName = "name with space, 100% and a\nline break \xff";
// Space becomes %20, '%' becomes %25, the line break %0A and the byte 0xff %FF, all in uppercase
// hexadecimal; the comma stays as it is.
const std::string oddNameWritten = "name%20with%20space,%20100%25%20and%20a%0Aline%20break%20%FF";

// This is the only command line the tool accepts; RefusesAnyOtherCommandLine checks that any other
// form exits with status 2.
Outcome verify(const std::filesystem::path& bundle) {
  return runProgram(builtProgram("thassarin-codesign"),
                    {"--verify", "--deep", "--strict", bundle.string()});
}

// Returns the outcome instead of throwing, unlike the support helper, so tests can check the
// publisher's refusals.
Outcome publish(const std::vector<std::string>& arguments) {
  return runProgram(builtProgram("thassarin-publish"), arguments);
}

// Writes a seal for the bundle as it is now, signed with the development key,
// without the publisher tool's refusal of links that lead outside.
void forgeSeal(const std::filesystem::path& bundle) {
  // Builds the seal with the library directly: it lists the bundle as it now stands, writes the
  // seal text, and signs that text with the development code-signing key.
  const auto key = tools::SigningKey::load(THASSARIN_DEV_CODE_SIGNING_KEY);
  const std::string text = tools::writeSeal(tools::listBundle(bundle));
  writeFileAtomically(bundle / tools::sealPath, text);
  writeFileAtomically(bundle / tools::sealSignaturePath, encodeBase64(key.sign(text)));
}

class CodeSign : public ::testing::Test {
 protected:
  // A sealed bundle with more than the minimum: a data file with an odd name,
  // an empty folder and links that stay inside, one of them climbing up first.
  std::filesystem::path sealedBundle() {
    // Each call uses a fresh subfolder named by the counter (0, 1, 2 and so on), so one test can
    // make many bundles in the same temporary folder.
    const auto bundle =
        testing::makeGameBundle(folder / std::to_string(count++), "1.0.0", {.sealed = false});
    const auto resources = bundle / "Contents" / "Resources";
    std::filesystem::create_directories(resources / "Empty");
    writeText(resources / "data", "level 1");
    writeText(resources / oddName, "odd");
    // Current climbs from Resources to Contents and then into MacOS, and Game points at Current.
    // The verifier therefore has to follow a chain of links that stays inside the bundle.
    std::filesystem::create_symlink("../MacOS/Thassarin", resources / "Current");
    std::filesystem::create_symlink("Resources/Current", bundle / "Contents" / "Game");
    // Sealed only after every extra entry exists, so the seal lists them all.
    testing::sealGameBundle(bundle);
    return bundle;
  }

  testing::TemporaryFolder folder;
  int count = 0;
};

TEST_F(CodeSign, AcceptsAFreshlySealedBundleSilently) {
  const auto bundle = sealedBundle();
  const Outcome outcome = verify(bundle);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out + outcome.err, "");
  // The seal must hold the odd name only in its escaped form.
  EXPECT_NE(testing::readText(bundle / tools::sealPath).find(oddNameWritten), std::string::npos);
}

TEST_F(CodeSign, RefusesEveryDamageWithItsReason) {
  const auto otherKey = folder / "other.pem";
  // A second key made by the publisher's keygen verb, whose signature the verifier must not
  // accept.
  ASSERT_EQ(publish({"keygen", otherKey.string()}).status, 0);
  using Bundle = const std::filesystem::path&;
  // Each case names the damage and the exact reason the verifier must print for it.
  const struct {
    const char* name;
    std::function<void(Bundle)> damage;
    std::string reason;
  } cases[] = {
      {"no seal", [](Bundle b) { std::filesystem::remove_all(b / "Contents/_CodeSignature"); },
       "not sealed: no folder Contents/_CodeSignature"},
      {"no signature", [](Bundle b) { std::filesystem::remove(b / tools::sealSignaturePath); },
       "not sealed: no Contents/_CodeSignature/seal.sig"},
      {"sealed by another key", [&](Bundle b) { testing::sealGameBundle(b, otherKey); },
       "the seal is not signed by the code-signing key"},
      {"seal text edited",
       [](Bundle b) {
         // Changing a word keeps the seal readable but breaks its signature, so the reported
         // reason is the signature rather than a changed file.
         auto text = testing::readText(b / tools::sealPath);
         text.replace(text.find(" plain "), 7, " executable ");
         writeText(b / tools::sealPath, text);
       },
       "the seal is not signed by the code-signing key"},
      {"seal replaced by a link to itself elsewhere",
       [&](Bundle b) {
         // The link leads to the genuine seal text, so only the check that the seal is a regular
         // file catches this.
         std::filesystem::rename(b / tools::sealPath, folder / "moved-seal");
         std::filesystem::create_symlink(folder / "moved-seal", b / tools::sealPath);
       },
       "not a regular file: Contents/_CodeSignature/seal"},
      {"file changed", [](Bundle b) { writeText(b / "Contents/Resources/data", "level 2"); },
       "changed: Contents/Resources/data has changed contents"},
      {"odd file changed", [](Bundle b) { writeText(b / "Contents/Resources" / oddName, "even"); },
       "changed: Contents/Resources/" + oddNameWritten + " has changed contents"},
      {"file missing", [](Bundle b) { std::filesystem::remove(b / "Contents/Resources/data"); },
       "missing: Contents/Resources/data"},
      {"file added", [](Bundle b) { writeText(b / "Contents/Resources/cheat", ""); },
       "not sealed: Contents/Resources/cheat"},
      {"file added beside the seal",
       [](Bundle b) { writeText(b / "Contents/_CodeSignature/x", ""); },
       "not sealed: Contents/_CodeSignature/x"},
      {"empty folder added",
       [](Bundle b) { std::filesystem::create_directory(b / "Contents/Plugins"); },
       "not sealed: Contents/Plugins"},
      {"empty folder removed",
       [](Bundle b) { std::filesystem::remove(b / "Contents/Resources/Empty"); },
       "missing: Contents/Resources/Empty"},
      {"executable bit removed",
       [](Bundle b) { ::chmod((b / "Contents/MacOS/Thassarin").c_str(), 0644); },
       "changed: Contents/MacOS/Thassarin is no longer executable"},
      {"executable bit added",
       [](Bundle b) { ::chmod((b / "Contents/Resources/data").c_str(), 0744); },
       "changed: Contents/Resources/data has become executable"},
      {"link retargeted",
       [](Bundle b) {
         // The new target is still inside the bundle, so the refusal can only come from comparing
         // it with the sealed target.
         std::filesystem::remove(b / "Contents/Game");
         std::filesystem::create_symlink("Resources/data", b / "Contents/Game");
       },
       "changed: Contents/Game is a link to Resources/data, sealed as a link to Resources/Current"},
      {"file replaced by a link to the same contents",
       [&](Bundle b) {
         // The link leads to identical bytes outside the bundle, so the refusal comes from the
         // kind changing from file to link.
         std::filesystem::rename(b / "Contents/Resources/data", folder / "data");
         std::filesystem::create_symlink(folder / "data", b / "Contents/Resources/data");
       },
       "changed: Contents/Resources/data is a link to " + (folder / "data").string() +
           ", sealed as a file"},
      {"sealed link to an absolute path",
       [](Bundle b) {
         // forgeSeal records this link in a valid seal, so the refusal must come from the
         // verifier's own check on where links lead.
         std::filesystem::create_symlink("/etc/passwd", b / "Contents/Resources/passwd");
         forgeSeal(b);
       },
       "link leads outside the bundle: Contents/Resources/passwd -> /etc/passwd"},
      {"sealed link that climbs out",
       [](Bundle b) {
         // From Contents/Resources, three ".." steps pass Contents and the bundle, so x lies
         // outside the bundle.
         std::filesystem::create_symlink("../../../x", b / "Contents/Resources/up");
         forgeSeal(b);
       },
       "link leads outside the bundle: Contents/Resources/up -> ../../../x"},
      {"sealed link that climbs out through another link",
       [](Bundle b) {
         // Read as text, "top/../../x" stays inside; resolved, "top" is the
         // bundle's top folder, so the path ends beside the bundle.
         std::filesystem::create_symlink("../..", b / "Contents/Resources/top");
         std::filesystem::create_symlink("top/../../x", b / "Contents/Resources/sneak");
         forgeSeal(b);
       },
       "link leads outside the bundle: Contents/Resources/sneak -> top/../../x"},
  };
  // Every case damages its own newly sealed bundle, so damage never carries over from one case to
  // the next.
  for (const auto& test : cases) {
    const auto bundle = sealedBundle();
    test.damage(bundle);
    const Outcome outcome = verify(bundle);
    // A refused bundle exits with 1 and prints nothing on standard output.
    EXPECT_EQ(outcome.status, 1) << test.name;
    EXPECT_EQ(outcome.out, "") << test.name;
    // The expected line is the program name, the bundle path, the reason and a newline. It is
    // searched for rather than compared, so other lines on standard error do not matter.
    EXPECT_NE(
        outcome.err.find("thassarin-codesign: " + bundle.string() + ": " + test.reason + "\n"),
        std::string::npos)
        << test.name << ": " << outcome.err;
  }
}

TEST_F(CodeSign, RefusesAnyOtherCommandLine) {
  const std::string bundle = sealedBundle().string();
  // Each line departs from the accepted form in one way: words missing, words in another order, an
  // extra operand, a "--" separator, or a value attached to an option.
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {bundle},
      {"--verify", "--deep", "--strict"},
      {"--verify", "--strict", "--deep", bundle},
      {"--verify", "--deep", "--strict", bundle, bundle},
      {"--verify", "--deep", "--strict", "--", bundle},
      {"--verify", "--deep", "--strict=yes", bundle},
  };
  for (const auto& words : commandLines) {
    const Outcome outcome = runProgram(builtProgram("thassarin-codesign"), words);
    // Usage errors exit with 2, unlike a refused bundle, which exits with 1.
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(words);
    EXPECT_TRUE(outcome.err.starts_with("usage: ")) << outcome.err;
  }
  // A correct command line naming a bundle that does not exist is a refusal, status 1, not a usage
  // error.
  EXPECT_EQ(verify(folder / "missing").status, 1);
}

TEST_F(CodeSign, PublisherRefusesToSealALinkLeadingOutside) {
  const auto bundle = testing::makeGameBundle(folder.path(), "1.0.0", {.sealed = false});
  // From Contents, "../../.." passes the bundle and its folder, so the link leads outside the
  // bundle.
  std::filesystem::create_symlink("../../..", bundle / "Contents" / "parent");
  const Outcome outcome =
      publish({"seal", "--key", THASSARIN_DEV_CODE_SIGNING_KEY, bundle.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("link leads outside the bundle: Contents/parent -> ../../.."),
            std::string::npos)
      << outcome.err;
  // The refused seal leaves no seal folder behind.
  EXPECT_FALSE(std::filesystem::exists(bundle / tools::sealFolderPath));
}

TEST_F(CodeSign, ResealingReplacesTheSeal) {
  const auto bundle = sealedBundle();
  // Changing a sealed file must fail verification; sealing again must record the new contents and
  // pass.
  writeText(bundle / "Contents/Resources/data", "level 2");
  EXPECT_EQ(verify(bundle).status, 1);
  testing::sealGameBundle(bundle);
  EXPECT_EQ(verify(bundle).status, 0);
}

TEST(SealText, HasExactlyOneAcceptedFormPerListing) {
  tools::Listing listing;
  listing["Contents"] = {};
  // Fields not named in the designated initializers keep their defaults.
  listing["Contents/" + oddName] = {.kind = tools::SealEntry::Kind::file,
                                    .sha256 = std::string(64, 'a')};
  listing["Contents/MacOS"] = {};
  listing["Contents/MacOS/Thassarin"] = {
      .kind = tools::SealEntry::Kind::file, .executable = true, .sha256 = std::string(64, '0')};
  // The target holds "..", a non-ASCII character, a space and a percent sign, which tests escaping
  // in link targets.
  listing["Contents/link"] = {.kind = tools::SealEntry::Kind::link, .target = "MacOS/../é %"};
  const std::string text = tools::writeSeal(listing);
  // Round trip: readSeal must parse writeSeal's output back into an equal listing.
  EXPECT_TRUE(tools::readSeal(text) == listing) << text;

  // Copies the text with the first occurrence of from replaced by to; a from that is not found
  // fails the test.
  const auto variant = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    const auto at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return changed.replace(at, from.size(), to);
  };
  // This line is already in the text, so appending it both breaks the sort order and repeats an
  // entry.
  const std::string unsortable = "folder Contents\n";
  // Each variant changes the canonical text in one small way, and readSeal must reject every one,
  // so each listing has exactly one accepted text.
  const std::vector<std::string> others = {
      variant("%20", "%2a"),                                 // lowercase hexadecimal
      variant("MacOS/..", "%4DacOS/.."),                     // a byte escaped that needs none
      variant("link Contents/link", "link  Contents/link"),  // two spaces
      variant("thassarin-seal 1", "thassarin-seal 2"),
      text + unsortable,                // out of order and twice
      text.substr(0, text.size() - 1),  // last line without its end
      variant(std::string(64, '0'), std::string(64, 'A')),
      variant("folder Contents/MacOS", "folder Contents/./MacOS"),
      variant("folder Contents/MacOS", "folder Contents//MacOS"),
      variant("folder Contents/MacOS", "directory Contents/MacOS"),
  };
  // has_value being false means readSeal rejected the text.
  for (const auto& other : others) EXPECT_FALSE(tools::readSeal(other).has_value()) << other;
}

}  // namespace
}  // namespace thassarin
