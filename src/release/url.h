// Absolute URLs read and rebuilt through libcurl's URL parser, so that the
// launcher judges a URL exactly as the transfer that uses it will see it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace thassarin {

class Url {
 public:
  // An absolute URL, or none when libcurl's parser refuses the text
  // (relative references included).
  static std::optional<Url> parse(std::string_view text);

  std::optional<std::string> scheme() const;
  std::optional<std::string> host() const;
  std::optional<std::string> user() const;
  std::optional<std::string> password() const;
  std::optional<std::string> port() const;
  // The path with its percent-escapes decoded.
  std::optional<std::string> decodedPath() const;

  // Replaces the whole query with the given one (already encoded, without "?").
  // Returns false when libcurl refuses it.
  bool replaceQuery(std::string_view query);

  // The URL as text.
  std::string text() const;

 private:
  struct Free {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
  };

  explicit Url(CURLU* handle) : handle_(handle) {}
  std::optional<std::string> part(CURLUPart which, unsigned int flags = 0) const;

  std::unique_ptr<CURLU, Free> handle_;
};

}  // namespace thassarin
