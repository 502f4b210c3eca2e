// An Ed25519 private key of the publisher's, kept in a PEM file (PKCS #8).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace thassarin::tools {

class SigningKey {
 public:
  static SigningKey generate();
  // Throws std::runtime_error when the file is not an Ed25519 private key.
  static SigningKey load(const std::filesystem::path& file);

  // Writes the private key to a new file readable by its owner only; never
  // replaces an existing file.
  void save(const std::filesystem::path& file) const;

  // The 32-byte raw public key in standard base64 (44 characters).
  std::string publicKeyBase64() const;

  // The 64-byte Ed25519 signature of the message.
  std::string sign(std::string_view message) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  explicit SigningKey(EVP_PKEY* key) : key_(key) {}

  std::unique_ptr<EVP_PKEY, Free> key_;
};

}  // namespace thassarin::tools
