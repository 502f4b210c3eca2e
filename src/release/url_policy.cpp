/*
 * Parses with libcurl's URL parser and returns false at the first failed check, an unparsable text
 * included.
 */
#include "release/url_policy.h"

#include "app/settings.h"
#include "release/url.h"

namespace thassarin {

bool allowedURL(std::string_view text) {
  const auto url = Url::parse(text);
  if (!url) return false;
  if (url->scheme() != "https") return false;
  if (url->host() != releaseHost) return false;
  if (url->user()) return false;
  if (url->password()) return false;
  // An absent port passes; only an explicit 443 is accepted.
  if (const auto port = url->port(); port && *port != "443") return false;
  const auto path = url->decodedPath();
  return path && path->starts_with("/thassarin/");
}

}  // namespace thassarin
