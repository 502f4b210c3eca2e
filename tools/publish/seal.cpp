/*
 * Backs the seal verb. Only --key and exactly one bundle operand are accepted, and sealBundle does
 * all the listing, checking and writing.
 */
#include <stdexcept>

#include "common/arguments.h"
#include "common/signing_key.h"
#include "seal/seal.h"
#include "verbs.h"

namespace thassarin::tools {

void seal(const std::vector<std::string>& words) {
  const Arguments arguments(words, {"key"});
  if (arguments.operands().size() != 1) throw std::invalid_argument("seal takes one bundle folder");
  sealBundle(arguments.operands().front(), SigningKey::load(arguments.required("key")));
}

}  // namespace thassarin::tools
