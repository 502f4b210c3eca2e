#include "release/url.h"

#include <new>
#include <string>

namespace thassarin {

std::optional<Url> Url::parse(std::string_view text) {
  CURLU* raw = curl_url();
  if (raw == nullptr) throw std::bad_alloc();
  Url url(raw);
  // The text must be a C string without embedded NULs to mean the same to libcurl.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string owned(text);
  if (curl_url_set(raw, CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  return url;
}

std::optional<std::string> Url::part(CURLUPart which, unsigned int flags) const {
  char* value = nullptr;
  if (curl_url_get(handle_.get(), which, &value, flags) != CURLUE_OK) return std::nullopt;
  std::string result(value);
  curl_free(value);
  return result;
}

std::optional<std::string> Url::scheme() const { return part(CURLUPART_SCHEME); }
std::optional<std::string> Url::host() const { return part(CURLUPART_HOST); }
std::optional<std::string> Url::user() const { return part(CURLUPART_USER); }
std::optional<std::string> Url::password() const { return part(CURLUPART_PASSWORD); }
std::optional<std::string> Url::port() const { return part(CURLUPART_PORT); }
std::optional<std::string> Url::decodedPath() const { return part(CURLUPART_PATH, CURLU_URLDECODE); }

bool Url::replaceQuery(std::string_view query) {
  const std::string owned(query);
  return curl_url_set(handle_.get(), CURLUPART_QUERY, owned.c_str(), 0) == CURLUE_OK;
}

std::string Url::text() const {
  auto whole = part(CURLUPART_URL);
  // A parsed URL always has a text form; failing here means libcurl ran out of memory.
  if (!whole) throw std::bad_alloc();
  return *whole;
}

}  // namespace thassarin
