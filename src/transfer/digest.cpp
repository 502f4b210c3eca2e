/*
 * Streams the file through an OpenSSL SHA-256 context one 1 MiB block at a time and renders the
 * result as lowercase hex. FreeContext releases the context on every exit, and check turns any
 * libcrypto status other than 1 into a runtime_error.
 */
#include "transfer/digest.h"

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <unistd.h>

#include "platform/files.h"

namespace thassarin {
namespace {

struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr std::size_t blockSize = 1'048'576;

void check(int status) {
  if (status != 1) throw std::runtime_error("SHA-256 computation failed in libcrypto");
}

}  // namespace

std::string digest(const std::filesystem::path& file) {
  const FileDescriptor input = openForReading(file);
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  if (!context) throw std::bad_alloc();
  check(EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr));

  // One heap buffer is reused for every read.
  std::vector<unsigned char> block(blockSize);
  while (true) {
    const ssize_t count = ::read(input.get(), block.data(), block.size());
    if (count < 0) {
      // A read interrupted by a signal is retried, not reported.
      if (errno == EINTR) continue;
      throwFileError("cannot read file", file, errno);
    }
    // Only an empty read ends the file; a short block may be followed by more.
    if (count == 0) break;
    check(EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(count)));
  }

  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  check(EVP_DigestFinal_ex(context.get(), value, &length));
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  // Each byte gives two characters, high nibble first: 0xA7 becomes "a7", so SHA-256's 32 bytes
  // give 64 characters.
  for (unsigned int index = 0; index < length; ++index) {
    text.push_back(hex[value[index] >> 4]);
    text.push_back(hex[value[index] & 0x0F]);
  }
  return text;
}

}  // namespace thassarin
