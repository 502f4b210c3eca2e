/*
 * Manages per-run scratch folders named staging-UUID inside the install root. sweepStaging()
 * clears leftovers of earlier runs, and StagingFolder creates a fresh folder and removes it in its
 * destructor. update() sweeps before it constructs, so the sweep never takes the new folder.
 */
#include "install/staging.h"

#include <system_error>
#include <vector>

#include "platform/uuid.h"

namespace thassarin {

void sweepStaging(const std::filesystem::path& root) {
  // Names first, removal after, so that removing never disturbs the listing.
  std::vector<std::filesystem::path> leftovers;
  std::error_code error;
  // The error-code overloads keep the sweep from throwing; a listing error just ends the loop with
  // the names collected so far.
  std::filesystem::directory_iterator entries(root, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (entries->path().filename().string().starts_with("staging-")) {
      leftovers.push_back(entries->path());
    }
  }
  for (const auto& leftover : leftovers) {
    std::error_code ignored;
    std::filesystem::remove_all(leftover, ignored);
  }
}

StagingFolder::StagingFolder(const std::filesystem::path& root)
    : path_(root / ("staging-" + newUUID())) {
  std::filesystem::create_directories(path_);
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace thassarin
