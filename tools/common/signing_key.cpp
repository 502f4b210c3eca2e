/*
 * Wraps an OpenSSL Ed25519 key for the publisher tool. generate or load makes the object, which
 * owns the key and frees it when destroyed; save, publicKeyBase64 and sign then use it. Failures
 * become exceptions that carry OpenSSL's first queued error reason when there is one.
 */
#include "common/signing_key.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include "platform/files.h"
#include "release/base64.h"

namespace thassarin::tools {
namespace {

// Takes the earliest error from OpenSSL's queue, so the message names the first cause. With an
// empty queue only the given text is thrown.
[[noreturn]] void fail(const std::string& what) {
  const unsigned long code = ERR_get_error();
  char reason[256] = "";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  throw std::runtime_error(what + (code != 0 ? std::string(": ") + reason : std::string()));
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

SigningKey SigningKey::generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key == nullptr) fail("cannot make an Ed25519 key pair");
  return SigningKey(key);
}

SigningKey SigningKey::load(const std::filesystem::path& file) {
  File input(std::fopen(file.c_str(), "rbe"));
  if (!input) throwFileError("cannot open key file", file, errno);
  EVP_PKEY* key = PEM_read_PrivateKey(input.get(), nullptr, nullptr, nullptr);
  if (key == nullptr) fail("not a PEM private key: " + file.string());
  // Wrapped before the type check so that the key is freed when the check throws.
  SigningKey loaded(key);
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_ED25519) {
    throw std::runtime_error("not an Ed25519 key: " + file.string());
  }
  return loaded;
}

void SigningKey::save(const std::filesystem::path& file) const {
  // O_EXCL makes creation fail if the file already exists, and mode 0600 limits the file to its
  // owner from the start rather than after writing.
  FileDescriptor descriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!descriptor) throwFileError("cannot create key file", file, errno);
  File output(::fdopen(descriptor.get(), "w"));
  if (!output) throwFileError("cannot write key file", file, errno);
  // Once fdopen has succeeded the stream owns the descriptor, so only the stream's close releases
  // it.
  descriptor.release();
  if (PEM_write_PrivateKey(output.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    fail("cannot write key file " + file.string());
  }
  // The deleter ignores fclose's result, so buffered write errors are caught by flushing here.
  if (std::fflush(output.get()) != 0) throwFileError("cannot write key file", file, errno);
}

std::string SigningKey::publicKeyBase64() const {
  unsigned char raw[32];
  std::size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key_.get(), raw, &length) != 1 || length != sizeof raw) {
    fail("cannot read the public half of the key");
  }
  return encodeBase64(std::string_view(reinterpret_cast<const char*>(raw), length));
}

std::string SigningKey::sign(std::string_view message) const {
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  // Ed25519 signs the whole message in one call with no digest named, so EVP_DigestSign is used
  // rather than separate update and final steps.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1) {
    fail("cannot start signing");
  }
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  if (EVP_DigestSign(context.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    fail("cannot sign");
  }
  return std::string(reinterpret_cast<const char*>(signature), length);
}

}  // namespace thassarin::tools
