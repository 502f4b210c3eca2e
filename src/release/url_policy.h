// Where the launcher may download from at all.
#pragma once

#include <string_view>

namespace thassarin {

// True when the URL is https on the release host (no user, no password, no
// port but 443) and its decoded path begins with "/thassarin/". Never throws.
bool allowedURL(std::string_view url);

}  // namespace thassarin
