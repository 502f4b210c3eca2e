// The scratch folder of one update run inside the install root.
#pragma once

#include <filesystem>

namespace thassarin {

// Removes every entry of the root whose name begins with "staging-" (exact
// case), file or folder, left by runs that were killed. Never fails: an
// unreadable root counts as empty and an entry that cannot be removed stays.
void sweepStaging(const std::filesystem::path& root);

// root/staging-UUID, created on construction (throws the file error) and
// removed with its contents on destruction, whatever the way out; a failure to
// remove it is ignored.
class StagingFolder {
 public:
  explicit StagingFolder(const std::filesystem::path& root);
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace thassarin
