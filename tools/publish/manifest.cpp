/*
 * Backs the manifest verb. It parses the options, loads the key, builds the payload bytes and
 * signs exactly those bytes. It then wraps payload and signature, both in base64, in an envelope
 * written to --out or to standard output.
 */
#include <charconv>
#include <iostream>
#include <stdexcept>

#include "common/arguments.h"
#include "common/signing_key.h"
#include "platform/files.h"
#include "release/base64.h"
#include "release/records.h"
#include "transfer/digest.h"
#include "verbs.h"

namespace thassarin::tools {
namespace {

// Parses the whole text as a signed decimal. "12x", " 12", "+12" and a value beyond the 64-bit
// range all throw.
std::int64_t integer(const std::string& text, const char* what) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument(std::string(what) + " must be a whole number: " + text);
  }
  return value;
}

// The payload bytes: a given file taken as it is, or a release built from the
// options, its size and digest computed from the archive when one is given.
std::string payload(const Arguments& arguments) {
  // A payload file wins outright: every release option given alongside it is ignored.
  if (auto file = arguments.option("payload")) return readFile(*file);
  Release release;
  release.version = arguments.required("version");
  release.platform = arguments.option("platform").value_or("macos");
  release.architecture = arguments.option("architecture").value_or("arm64");
  release.minimumOS = arguments.required("minimum-os");
  release.url = arguments.required("url");
  if (auto archive = arguments.option("archive")) {
    release.size = static_cast<std::int64_t>(std::filesystem::file_size(*archive));
    release.sha256 = digest(*archive);
  }
  // The explicit --size and --sha256 are read after the archive, so they override its computed
  // values.
  if (auto size = arguments.option("size")) release.size = integer(*size, "--size");
  if (auto sha256 = arguments.option("sha256")) release.sha256 = *sha256;
  // Only the digest's presence is checked, so a --sha256 given without --size passes this test.
  if (release.sha256.empty()) throw std::invalid_argument("give --archive or --sha256 and --size");
  release.notes = arguments.all("note");
  if (auto minimum = arguments.option("minimum-launcher-version")) {
    release.minimumLauncherVersion = integer(*minimum, "--minimum-launcher-version");
  }
  return writeRelease(release);
}

}  // namespace

void manifest(const std::vector<std::string>& words) {
  const Arguments arguments(words,
                            {"key", "out", "payload", "version", "platform", "architecture",
                             "minimum-os", "url", "archive", "size", "sha256",
                             "minimum-launcher-version"},
                            {"note"});
  if (!arguments.operands().empty()) {
    throw std::invalid_argument("unexpected word " + arguments.operands().front());
  }
  // Loading the key first means a bad key file fails before any archive is hashed.
  const SigningKey key = SigningKey::load(arguments.required("key"));
  const std::string bytes = payload(arguments);
  // The signature covers the raw payload bytes, not their base64 form.
  const std::string document =
      writeEnvelope(Envelope{encodeBase64(bytes), encodeBase64(key.sign(bytes))});
  if (auto out = arguments.option("out")) {
    writeFileAtomically(std::filesystem::absolute(*out), document);
  } else {
    std::cout << document;
  }
}

}  // namespace thassarin::tools
