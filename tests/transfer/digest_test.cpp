/*
 * Tests digest, which hashes a file's contents into lowercase hexadecimal SHA-256. It is checked
 * against two known vectors, and against OpenSSL's one-shot SHA256 for sizes on either side of 1
 * MiB. A missing file or a folder must throw filesystem_error.
 */
#include "transfer/digest.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

// Hashes the whole string in one call and writes each byte high nibble first; byte 0xba gives "b"
// then "a".
std::string oneShot(const std::string& bytes) {
  unsigned char value[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), value);
  std::string text;
  for (unsigned char byte : value) {
    static constexpr char hex[] = "0123456789abcdef";
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
  return text;
}

TEST(Digest, GivesLowercaseSha256OfTheKnownVectors) {
  const testing::TemporaryFolder folder;
  testing::writeText(folder / "abc", "abc");
  testing::writeText(folder / "empty", "");
  EXPECT_EQ(digest(folder / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest(folder / "empty"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The sizes are 1 MiB - 1, 1 MiB, 1 MiB + 1 and 3 MiB + 1, so the final block is short, exactly
// full, or a single byte.
TEST(Digest, HashesFilesAroundTheBlockSizeWhole) {
  const testing::TemporaryFolder folder;
  for (const std::size_t size : {std::size_t{1'048'575}, std::size_t{1'048'576}, std::size_t{1'048'577},
                                 std::size_t{3'145'729}}) {
    std::string bytes(size, '\0');
    // The pattern repeats every 251 bytes, which does not line up with 1 MiB, so reordered or
    // repeated blocks would change the hash.
    for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index * 31 % 251);
    testing::writeText(folder / "file", bytes);
    EXPECT_EQ(digest(folder / "file"), oneShot(bytes)) << size;
  }
}

TEST(Digest, PassesFileErrorsUp) {
  const testing::TemporaryFolder folder;
  EXPECT_THROW(digest(folder / "missing"), std::filesystem::filesystem_error);
  // A folder must fail like a missing file rather than hash as empty.
  EXPECT_THROW(digest(folder.path()), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace thassarin
