// Where the launcher finds its per-user data, itself and its resources.
#pragma once

#include <filesystem>

namespace thassarin {

// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. Throws std::runtime_error when neither gives one.
std::filesystem::path userDataFolder();

// The default install root: the per-user data folder + "Fenwix/Thassarin".
std::filesystem::path defaultInstallRoot();

// The folder that holds the running executable (from /proc/self/exe).
std::filesystem::path executableFolder();

// The launcher's resources (the Fonts folder): share/thassarin beside the
// executable's bin folder, in the build tree and once installed alike.
std::filesystem::path resourceFolder();

}  // namespace thassarin
