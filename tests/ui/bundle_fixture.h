// Small application bundles on disk for the window's platform tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace thassarin::testing {

enum class PlistFormat { xml, binary };

// Writes BUNDLE/Contents/Info.plist: a dictionary of these text values.
void writeInfoPlist(const std::filesystem::path& bundle,
                    const std::map<std::string, std::string>& values,
                    PlistFormat format = PlistFormat::xml);

// Writes BUNDLE/Contents/MacOS/NAME with these bytes, executable.
std::filesystem::path writeExecutable(const std::filesystem::path& bundle, const std::string& name,
                                      const std::string& bytes);

}  // namespace thassarin::testing
