/*
 * Builds a zip archive through libzip. The constructor opens a truncated archive, and each add
 * call queues one entry; added then stamps that entry with its Unix mode and modification time.
 * close writes all the entries. Byte and link contents live in buffers_ until close, because
 * libzip reads them only then. Every failure throws std::runtime_error naming the archive.
 */
#include "zip/zip_writer.h"

#include <stdexcept>

#include <sys/stat.h>
#include <zip.h>

namespace thassarin::tools {
namespace {

// The MS-DOS "directory" attribute, kept beside the Unix mode for readers that
// look only at the low byte.
constexpr std::uint32_t dosDirectory = 0x10;

}  // namespace

// Deleter for archive_: an archive still owned at destruction is dropped with zip_discard, so
// nothing is written.
void ZipWriter::Discard::operator()(zip* archive) const { zip_discard(archive); }

ZipWriter::ZipWriter(const std::filesystem::path& archive) : path_(archive) {
  int error = 0;
  archive_.reset(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive_) {
    // zip_open reports only an error code; wrapping it in a zip_error_t yields readable text, and
    // fini releases the wrapper.
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    const std::string reason = zip_error_strerror(&details);
    zip_error_fini(&details);
    throw std::runtime_error("cannot start zip archive " + path_.string() + ": " + reason);
  }
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::fail(const std::string& what) {
  throw std::runtime_error("cannot " + what + " in zip archive " + path_.string() + ": " +
                           zip_strerror(archive_.get()));
}

void ZipWriter::added(std::int64_t index, const std::string& name, std::uint32_t mode,
                      std::time_t modified) {
  if (index < 0) fail("add " + name);
  const auto entry = static_cast<zip_uint64_t>(index);
  // The Unix mode goes in the top 16 bits. A 0755 folder has mode 040755, which gives 0x41ED0000,
  // plus 0x10 for the DOS flag.
  std::uint32_t attributes = mode << 16;
  if (S_ISDIR(mode)) attributes |= dosDirectory;
  if (zip_file_set_external_attributes(archive_.get(), entry, 0, ZIP_OPSYS_UNIX, attributes) != 0 ||
      zip_file_set_mtime(archive_.get(), entry, modified, 0) != 0) {
    fail("describe " + name);
  }
}

void ZipWriter::addFolder(const std::string& name, std::uint32_t permissions,
                          std::time_t modified) {
  added(zip_dir_add(archive_.get(), name.c_str(), ZIP_FL_ENC_GUESS), name,
        S_IFDIR | (permissions & 07777), modified);
}

void ZipWriter::addFile(const std::string& name, const std::filesystem::path& source,
                        std::uint32_t permissions, std::time_t modified) {
  zip_source_t* contents = zip_source_file(archive_.get(), source.c_str(), 0, -1);
  if (contents == nullptr) fail("read " + source.string());
  const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), contents, ZIP_FL_ENC_GUESS);
  // A source that was not added still belongs to the caller; added then throws because the index
  // is negative.
  if (index < 0) zip_source_free(contents);
  added(index, name, S_IFREG | (permissions & 07777), modified);
}

void ZipWriter::addBuffer(const std::string& name, std::string contents, std::uint32_t mode,
                          std::time_t modified, bool compress) {
  // A list keeps each string at a fixed address as more are added, and zip_source_buffer with
  // freep 0 points into that string instead of taking ownership.
  const std::string& kept = buffers_.emplace_back(std::move(contents));
  zip_source_t* source = zip_source_buffer(archive_.get(), kept.data(), kept.size(), 0);
  if (source == nullptr) fail("add " + name);
  const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), source, ZIP_FL_ENC_GUESS);
  if (index < 0) zip_source_free(source);
  added(index, name, mode, modified);
  // Runs only after added has returned, which means the index is not negative; links pass compress
  // false and are stored uncompressed.
  if (!compress && zip_set_file_compression(archive_.get(), static_cast<zip_uint64_t>(index),
                                            ZIP_CM_STORE, 0) != 0) {
    fail("store " + name);
  }
}

void ZipWriter::addBytes(const std::string& name, std::string contents, std::uint32_t permissions,
                         std::time_t modified) {
  addBuffer(name, std::move(contents), S_IFREG | (permissions & 07777), modified, true);
}

void ZipWriter::addLink(const std::string& name, std::string target, std::time_t modified) {
  addBuffer(name, std::move(target), S_IFLNK | 0777, modified, false);
}

void ZipWriter::close() {
  // On failure archive_ still owns the archive, so the destructor discards it.
  if (zip_close(archive_.get()) != 0) fail("write the entries");
  // zip_close has freed the archive; nothing is left to discard.
  static_cast<void>(archive_.release());
  buffers_.clear();
}

}  // namespace thassarin::tools
