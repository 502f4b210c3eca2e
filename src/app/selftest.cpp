/*
 * Runs a fixed list of numbered checks on version, URL, manifest, digest and receipt code and
 * throws at the first one that fails. Checks 0 to 8 need only constants. Checks 9 and 10 read the
 * fixture manifest and test it whole and with its payload replaced. Checks 11 and 12 work in a
 * TemporaryFolder that its destructor removes. The pass line is written only after every check has
 * passed.
 */
#include "app/selftest.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/run_mode.h"
#include "app/settings.h"
#include "install/installer.h"
#include "platform/files.h"
#include "platform/uuid.h"
#include "release/base64.h"
#include "release/manifest.h"
#include "release/update_error.h"
#include "release/url_policy.h"
#include "release/version.h"
#include "transfer/digest.h"

namespace thassarin {
namespace {

// The number in the message is the check's place in the list, so a failure names the rule that
// broke.
void expect(int number, bool passed) {
  if (!passed) throw UpdateError("selftest " + std::to_string(number) + " failed");
}

std::string urlOn(std::string_view scheme, std::string_view host, std::string_view path) {
  return std::string(scheme) + "://" + std::string(host) + std::string(path);
}

// The fixture with its payload replaced by base64("tampered") and its signature
// kept, rewritten through a generic map of texts.
std::string tampered(const std::string& fixture) {
  // The signature stays as it was, so check 10 passes only when authenticated() rejects a payload
  // that the signature does not cover.
  const auto document = nlohmann::json::parse(fixture);
  std::map<std::string, std::string> envelope;
  try {
    envelope = document.get<std::map<std::string, std::string>>();
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("the fixture manifest is not a JSON object whose values are all texts");
  }
  envelope["payload"] = encodeBase64("tampered");
  return nlohmann::json(envelope).dump();
}

// Removes the folder with everything in it when the self-test ends, however it ends.
class TemporaryFolder {
 public:
  // The random UUID name keeps two self-tests from sharing a folder; the caller creates the
  // folder, not the constructor.
  TemporaryFolder() : path_(std::filesystem::temp_directory_path() / newUUID()) {}
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    // The error-code form keeps the destructor from throwing, even when the folder was never
    // created.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

void selftest(const std::vector<std::string>& commandLine, std::ostream& out) {
  expect(0, newer("0.10.0", "0.9.0"));
  expect(1, !newer("0.9.0", "0.9.0"));
  expect(2, !newer("0.8.9", "0.9.0"));
  expect(3, !versionParts("../evil"));
  expect(4, !versionParts("1.2.3.4"));
  expect(5, !allowedURL(urlOn("http", releaseHost, "/thassarin/a")));
  // A name under the reserved .invalid top-level domain can never be the release host.
  expect(6, !allowedURL(urlOn("https", "foreign.invalid", "/thassarin/a")));
  expect(7, !allowedURL(urlOn("https", releaseHost, "/other/a")));
  expect(8, !authenticated("{}"));

  const std::string fixture = readFile(modePath(commandLine));
  const auto release = authenticated(fixture);
  expect(9, release && release->version == "0.9.0");
  expect(10, !authenticated(tampered(fixture)));

  const TemporaryFolder folder;
  std::filesystem::create_directories(folder.path());
  writeNewFile(folder.path() / "file", "abc");
  // The well-known SHA-256 of the three bytes "abc", so the digest must hash exactly the file's
  // content.
  expect(11, digest(folder.path() / "file") ==
                 "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The fresh folder has no current.json, so current() must answer none rather than throw.
  expect(12, !Installer(folder.path()).current());

  out << "UPDATER_SELFTEST_PASS: 13\n";
}

}  // namespace thassarin
