// Entry of the network test programs: libcurl's global set-up happens once,
// before any test, as the launcher's own entry does it.
#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  const int status = RUN_ALL_TESTS();
  curl_global_cleanup();
  return status;
}
