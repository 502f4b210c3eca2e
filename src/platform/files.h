// Whole-file reads and atomic whole-file writes. Failures are
// std::filesystem::filesystem_error carrying the path and the system's reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace thassarin {

// Opens a file for reading (close-on-exec); throws filesystem_error on failure.
FileDescriptor openForReading(const std::filesystem::path& path);

// Writes every byte to the descriptor, resuming after short and interrupted
// writes; path names the file in the error.
void writeAll(int descriptor, std::string_view bytes, const std::filesystem::path& path);

// Every byte of the file.
std::string readFile(const std::filesystem::path& path);

// Writes the bytes to a new file (exclusive create), without replacing anything.
void writeNewFile(const std::filesystem::path& path, std::string_view bytes);

// Replaces the file at path with exactly these bytes in one step: a new
// temporary file beside it is written whole and flushed to disk, renamed over
// the target, and the folder is flushed, so that after a power cut the target
// holds either the old or the new bytes, never a part.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int error);

}  // namespace thassarin
