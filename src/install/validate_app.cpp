/*
 * The member passes straight to the free validateApp function and adds no checks of its own.
 */
#include "install/installer.h"
#include "transfer/bundle_validation.h"

namespace thassarin {

void Installer::validateApp(const std::filesystem::path& bundle, std::string_view version) const {
  thassarin::validateApp(bundle, version);
}

}  // namespace thassarin
