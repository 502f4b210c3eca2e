/*
 * Backs the pack verb. It checks the bundle folder, then writes the zip with the folder itself
 * first and each item found by walkBundle below it under the same top name, keeping modes and
 * modification times.
 */
#include <cerrno>
#include <stdexcept>

#include "platform/files.h"
#include "seal/walk.h"
#include "verbs.h"
#include "zip/zip_writer.h"

namespace thassarin::tools {

void pack(const std::vector<std::string>& words) {
  if (words.size() != 2) throw std::invalid_argument("pack takes a bundle folder and an archive");
  std::filesystem::path bundle = std::filesystem::absolute(words[0]).lexically_normal();
  // A trailing slash leaves an empty file name after normalizing, as in "/x/Game.app/". Its
  // parent, "/x/Game.app", is the real folder.
  if (!bundle.has_filename()) bundle = bundle.parent_path();
  const std::string top = bundle.filename().string();
  // The launcher installs the one top-level folder whose name ends in ".app";
  // an archive without one could never be installed.
  if (top.size() <= 4 || !top.ends_with(".app")) {
    throw std::invalid_argument("the bundle folder's name must end in .app: " + words[0]);
  }
  struct stat status;
  // stat follows links, so a bundle path that is itself a link to a folder is accepted.
  if (::stat(bundle.c_str(), &status) != 0) throwFileError("cannot examine", bundle, errno);
  if (!S_ISDIR(status.st_mode)) throw std::invalid_argument("not a folder: " + words[0]);

  ZipWriter archive(words[1]);
  archive.addFolder(top + "/", status.st_mode, status.st_mtim.tv_sec);
  walkBundle(bundle, [&](const BundleItem& item) {
    const std::string name = top + "/" + item.path;
    const mode_t mode = item.status.st_mode;
    const std::time_t modified = item.status.st_mtim.tv_sec;
    if (S_ISDIR(mode)) {
      archive.addFolder(name + "/", mode, modified);
    } else if (S_ISREG(mode)) {
      archive.addFile(name, item.location, mode, modified);
    } else if (S_ISLNK(mode)) {
      // The link's own target text is stored, not the file it leads to.
      archive.addLink(name, std::filesystem::read_symlink(item.location).string(), modified);
    } else {
      throw std::runtime_error("neither a folder, a file nor a symbolic link: " +
                               item.location.string());
    }
  });
  archive.close();
}

}  // namespace thassarin::tools
