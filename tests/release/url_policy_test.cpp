/*
 * Tests allowedURL against a table of addresses built on the configured release host.
 */
#include "release/url_policy.h"

#include <gtest/gtest.h>

#include "app/settings.h"

namespace thassarin {
namespace {

TEST(AllowedURL, AcceptsOnlyHttpsOnTheReleaseHostBelowThePrefix) {
  const std::string host(releaseHost);
  // The rule as pinned here: the scheme is https, the host is exactly the release host, the port
  // is absent or 443, and there is no user or password. The percent-decoded path must start with
  // "/thassarin/", while a query or fragment does not matter. "/thassarin" alone, "/thassarinx/"
  // and a ".." that climbs out of the prefix all fail.
  const std::pair<std::string, bool> cases[] = {
      {"https://" + host + "/thassarin/a", true},
      {"https://" + host + ":443/thassarin/a", true},
      {"https://" + host + "/thassarin/a?x=1", true},
      {"https://" + host + "/thassarin/", true},
      {"https://" + host + "/thassarin/a#part", true},
      {"https://" + host + "/%74hassarin/a", true},  // decoded path is what counts
      {"http://" + host + "/thassarin/a", false},
      {"ftp://" + host + "/thassarin/a", false},
      {"https://foreign.invalid/thassarin/a", false},
      {"https://" + host + ".evil.invalid/thassarin/a", false},
      {"https://" + host + "/other/a", false},
      {"https://" + host + "/thassarin", false},
      {"https://" + host + "/thassarinx/a", false},
      {"https://" + host + "/thassarin/../other/a", false},
      {"https://" + host + ":8443/thassarin/a", false},
      {"https://user@" + host + "/thassarin/a", false},
      {"https://user:secret@" + host + "/thassarin/a", false},
      {"https://:secret@" + host + "/thassarin/a", false},
      {"file:///thassarin/a", false},
      {"/thassarin/a", false},
      {"", false},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(allowedURL(url), expected) << url;
  }
}

}  // namespace
}  // namespace thassarin
