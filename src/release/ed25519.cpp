/*
 * Verifies Ed25519 signatures through OpenSSL's EVP interface. The key and the digest context are
 * held in unique_ptrs with custom deleters, so every early return frees them.
 */
#include "release/ed25519.h"

#include <memory>

#include <openssl/evp.h>

namespace thassarin {
namespace {

struct FreeKey {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const unsigned char* bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool verifyEd25519(std::string_view publicKey, std::string_view signature,
                   std::string_view message) noexcept {
  constexpr std::size_t keyLength = 32;
  constexpr std::size_t signatureLength = 64;
  // Checking lengths first means OpenSSL only ever sees a 32-byte key and a 64-byte signature.
  if (publicKey.size() != keyLength || signature.size() != signatureLength) return false;
  std::unique_ptr<EVP_PKEY, FreeKey> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()));
  // A null key, like each OpenSSL failure below, becomes false rather than an exception, as
  // noexcept requires.
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  if (!context) return false;
  // Ed25519 takes no separate digest: the message goes to the one-shot call whole.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message),
                          message.size()) == 1;
}

}  // namespace thassarin
