// Opening an application bundle the way the desktop does: as a process of its own.
#pragma once

#include <filesystem>

namespace thassarin {

// Starts BUNDLE/Contents/MacOS/<CFBundleExecutable of its Info.plist> without
// a shell, in a new session, with "/" as its working folder, its standard
// streams on /dev/null, the default signal dispositions, no signal blocked and
// no descriptor of this process, and returns once it has been started; it
// outlives this process. Throws what infoPlistString throws, std::runtime_error
// when Info.plist names no plain executable file name, and std::system_error
// when the executable cannot be started.
void openApplication(const std::filesystem::path& bundle);

}  // namespace thassarin
