/*
 * Lists every entry below a bundle folder depth-first and calls visit with its bundle-relative
 * path, full path and lstat result. walkFolder reads and sorts the names in one folder before
 * examining any of them.
 */
#include "seal/walk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace thassarin::tools {
namespace {

void walkFolder(const std::filesystem::path& folder, const std::string& prefix,
                const std::function<void(const BundleItem&)>& visit) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    BundleItem item;
    // Top-level entries get the bare name; deeper entries are joined with "/", so prefix "a/b" and
    // name "c" give "a/b/c".
    item.path = prefix.empty() ? name : prefix + "/" + name;
    item.location = folder / name;
    if (::lstat(item.location.c_str(), &item.status) != 0) {
      throwFileError("cannot examine", item.location, errno);
    }
    visit(item);
    // Because lstat reports a link to a folder as a link, only real folders are descended into.
    if (S_ISDIR(item.status.st_mode)) walkFolder(item.location, item.path, visit);
  }
}

}  // namespace

void walkBundle(const std::filesystem::path& bundle,
                const std::function<void(const BundleItem&)>& visit) {
  walkFolder(bundle, "", visit);
}

}  // namespace thassarin::tools
