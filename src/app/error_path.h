// How a failing test mode describes its error on standard error.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace thassarin {

// The text in double quotes with a backslash before quotes and backslashes and
// escapes for control characters (a line feed becomes \n).
std::string quoted(std::string_view text);

// An UpdateError as UpdateError(text: "…"); any other error as its own what().
std::string diagnostic(const std::exception& error);

}  // namespace thassarin
