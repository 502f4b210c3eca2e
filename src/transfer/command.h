// Running a system tool without a shell.
#pragma once

#include <string>
#include <vector>

namespace thassarin {

// Runs the tool at the absolute path with the arguments passed verbatim, its
// standard output and standard error joined on one pipe, and returns what it
// wrote (the empty text when that is not valid UTF-8). Throws
// std::system_error when the tool cannot be started, and UpdateError
// "설치 파일을 확인하지 못했습니다. 다시 시도해 주세요." when it ends with a
// status other than 0.
std::string run(const std::string& tool, const std::vector<std::string>& arguments);

}  // namespace thassarin
