/*
 * Wraps POSIX open, read, write, fsync and rename into whole-file helpers. Every failure goes
 * through throwFileError with the errno of the failing call. writeAll is the shared write loop for
 * both writers. writeFileAtomically writes a uniquely named hidden sibling through the same
 * exclusive create, then flushes and closes it, renames it over the target and finally flushes the
 * parent folder.
 */
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/uuid.h"

namespace thassarin {
namespace {

FileDescriptor createExclusively(const std::filesystem::path& path) {
  // O_EXCL makes the call fail with EEXIST when anything already exists at the path, so an
  // existing file is never truncated or reused.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!file) throwFileError("cannot create file", path, errno);
  return file;
}

}  // namespace

void writeAll(int descriptor, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwFileError("cannot write file", path, errno);
    }
    // A short write leaves the remainder in the view for the next pass. written is non-negative
    // here, so the cast cannot wrap.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void throwFileError(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

FileDescriptor openForReading(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throwFileError("cannot open file", path, errno);
  return file;
}

std::string readFile(const std::filesystem::path& path) {
  const FileDescriptor file = openForReading(path);
  std::string bytes;
  // Reads go through this 64 KiB stack buffer and are appended until read returns 0 at end of
  // file.
  char block[65536];
  while (true) {
    const ssize_t count = ::read(file.get(), block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwFileError("cannot read file", path, errno);
    }
    if (count == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(count));
  }
}

void writeNewFile(const std::filesystem::path& path, std::string_view bytes) {
  const FileDescriptor file = createExclusively(path);
  writeAll(file.get(), bytes, path);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.parent_path();
  // The UUID suffix keeps concurrent writers from picking the same temporary name, and the leading
  // dot hides it. Staying in the target's folder keeps the rename on one file system.
  const std::filesystem::path temporary =
      folder / ("." + path.filename().string() + ".tmp-" + newUUID());
  try {
    FileDescriptor file = createExclusively(temporary);
    writeAll(file.get(), bytes, temporary);
    if (::fsync(file.get()) != 0) throwFileError("cannot flush file", temporary, errno);
    if (::close(file.release()) != 0) throwFileError("cannot close file", temporary, errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      throwFileError("cannot replace file", path, errno);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    // On any failure, a failed rename included, the temporary is removed before the exception
    // propagates. unlink's own result is ignored.
    throw;
  }
  // The rename is durable only once the folder that records it is on disk.
  const FileDescriptor directory(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) throwFileError("cannot open folder", folder, errno);
  if (::fsync(directory.get()) != 0) throwFileError("cannot flush folder", folder, errno);
}

}  // namespace thassarin
