/*
 * Creates a uniquely named folder with mkdtemp and deletes it recursively on destruction. Before
 * deleting, it grants the owner full rights on every real subfolder, so folders made read-only by
 * tests do not block removal.
 */
#include "support/temporary_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace thassarin::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "thassarin-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so afterwards pattern holds the path it
  // created.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // Every error is written here and ignored, so the destructor never throws and cleans up what it
  // can.
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Symlinks are skipped, so permissions are never changed through a link to a folder elsewhere.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace thassarin::testing
