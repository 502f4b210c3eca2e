/*
 * Backs the keygen and public-key verbs, each taking exactly one key file word. keygen saves
 * before printing, so nothing is printed when the key file already exists.
 */
#include <iostream>
#include <stdexcept>

#include "common/signing_key.h"
#include "verbs.h"

namespace thassarin::tools {

void keygen(const std::vector<std::string>& words) {
  if (words.size() != 1) throw std::invalid_argument("keygen takes one key file");
  const SigningKey key = SigningKey::generate();
  key.save(words[0]);
  std::cout << key.publicKeyBase64() << '\n';
}

void publicKey(const std::vector<std::string>& words) {
  if (words.size() != 1) throw std::invalid_argument("public-key takes one key file");
  std::cout << SigningKey::load(words[0]).publicKeyBase64() << '\n';
}

}  // namespace thassarin::tools
