// Walking a bundle folder without following symbolic links.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace thassarin::tools {

// One entry below a bundle folder.
struct BundleItem {
  std::string path;                // relative to the bundle, "/" between levels
  std::filesystem::path location;  // the full path
  struct stat status;              // as lstat reports it: a link is a link
};

// Calls visit for every entry below the bundle folder (not for the folder
// itself). Each folder is visited before its contents, and the entries of a
// folder come in byte order of their names, so a walk of the same tree always
// has the same order. Symbolic links are reported, never followed. Throws
// filesystem_error when a folder cannot be read or an entry examined.
void walkBundle(const std::filesystem::path& bundle,
                const std::function<void(const BundleItem&)>& visit);

}  // namespace thassarin::tools
