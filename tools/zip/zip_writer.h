// Writing zip archives with Unix modes and symbolic links, as Info-ZIP unzip
// restores them.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

struct zip;

namespace thassarin::tools {

// Entry names are stored exactly as given (nothing is cleaned up or refused),
// marked as made on Unix, with the mode in the external attributes. Files are
// deflated, links stored. Large archives get zip64 records as needed.
class ZipWriter {
 public:
  // Starts an archive at the path. Nothing is written before close(), which
  // replaces whatever is there in one step.
  explicit ZipWriter(const std::filesystem::path& archive);
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  // An archive that was not closed is discarded.
  ~ZipWriter();

  // A folder entry; "/" is appended to the name when it has none.
  void addFolder(const std::string& name, std::uint32_t permissions, std::time_t modified);
  // A file entry with the contents of source, read when the archive is closed.
  void addFile(const std::string& name, const std::filesystem::path& source,
               std::uint32_t permissions, std::time_t modified);
  // A file entry with the given contents.
  void addBytes(const std::string& name, std::string contents, std::uint32_t permissions,
                std::time_t modified);
  // A symbolic-link entry whose contents are the target.
  void addLink(const std::string& name, std::string target, std::time_t modified);

  // Writes the archive. Throws std::runtime_error when it cannot be written.
  void close();

 private:
  struct Discard {
    void operator()(zip* archive) const;
  };

  void added(std::int64_t index, const std::string& name, std::uint32_t mode, std::time_t modified);
  void addBuffer(const std::string& name, std::string contents, std::uint32_t mode,
                 std::time_t modified, bool compress);
  [[noreturn]] void fail(const std::string& what);

  std::filesystem::path path_;
  std::unique_ptr<zip, Discard> archive_;
  std::list<std::string> buffers_;  // contents of byte entries, alive until close()
};

}  // namespace thassarin::tools
