// Failures of a download that are not the client's own rules. Neither type is
// UpdateError: the caller decides what the user sees.
#pragma once

#include <stdexcept>
#include <string>

#include <curl/curl.h>

namespace thassarin {

// The transfer itself failed: no connection, a TLS failure, a time-out, a
// broken response, or a redirect chain that never ends. Keeps libcurl's code;
// what() is libcurl's description of that code followed by its detail.
class TransferError : public std::runtime_error {
 public:
  TransferError(CURLcode code, const std::string& detail);

  CURLcode code() const noexcept { return code_; }

 private:
  CURLcode code_;
};

// The byte limit stopped the transfer before the body was complete.
class CancelledError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace thassarin
