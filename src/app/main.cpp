#include <curl/curl.h>

#include "app/launcher.h"

int main(int argc, char** argv) {
  // libcurl's global set-up must happen once, before any thread exists.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  const int status = thassarin::runLauncher(argc, argv);
  curl_global_cleanup();
  return status;
}
