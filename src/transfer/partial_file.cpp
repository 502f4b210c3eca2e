/*
 * Writes a download under a hidden, unique name beside its destination and gives it the
 * destination name only in moveIntoPlace. Until that succeeds the destructor deletes the temporary
 * file; clearing path_ afterwards keeps the destructor from touching the published one.
 */
#include "transfer/partial_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/uuid.h"

namespace thassarin {

// For destination /d/game.zip the temporary file is /d/.game.zip.part- followed by a new UUID.
PartialFile::PartialFile(const std::filesystem::path& destination)
    : destination_(destination),
      path_(destination.parent_path() /
            ("." + destination.filename().string() + ".part-" + newUUID())) {
  // O_EXCL refuses to reuse a file that already has this name.
  file_ = FileDescriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!file_) throwFileError("cannot create file", path_, errno);
}

PartialFile::~PartialFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

void PartialFile::append(const char* bytes, std::size_t count) {
  writeAll(file_.get(), std::string_view(bytes, count), path_);
}

std::int64_t PartialFile::size() const {
  struct stat status {};
  if (::fstat(file_.get(), &status) != 0) throwFileError("cannot read file attributes", path_, errno);
  return static_cast<std::int64_t>(status.st_size);
}

void PartialFile::moveIntoPlace() {
  if (::close(file_.release()) != 0) throwFileError("cannot write file", path_, errno);
  // RENAME_NOREPLACE fails rather than overwrite an existing destination.
  if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) throwFileError("cannot move file into place", destination_, errno);
    // The file system cannot rename without replacing; a new hard link never
    // replaces anything either.
    if (::link(path_.c_str(), destination_.c_str()) != 0) {
      throwFileError("cannot move file into place", destination_, errno);
    }
    ::unlink(path_.c_str());
  }
  path_.clear();
}

}  // namespace thassarin
