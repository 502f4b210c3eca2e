// The file a download is written into until it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/file_descriptor.h"

namespace thassarin {

// A new file with a unique hidden name in the destination's folder (exclusive
// create, close-on-exec), so that moving it into place is a rename within one
// file system. Removed when it goes away, unless it was moved into place.
// Failures are std::filesystem::filesystem_error.
class PartialFile {
 public:
  explicit PartialFile(const std::filesystem::path& destination);
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile();

  void append(const char* bytes, std::size_t count);

  // The size of what was written, as the file system reports it.
  std::int64_t size() const;

  // Gives the file the destination's name. Never replaces an existing item:
  // the move fails when anything is there.
  void moveIntoPlace();

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;
  FileDescriptor file_;
};

}  // namespace thassarin
