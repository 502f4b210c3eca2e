/*
 * Builds a TransferError's message from libcurl's text for its code, plus any extra detail.
 */
#include "transfer/transfer_error.h"

namespace thassarin {
namespace {

std::string describe(CURLcode code, const std::string& detail) {
  std::string text = curl_easy_strerror(code);
  // Detail that is empty, or that repeats libcurl's own text, is left off.
  if (!detail.empty() && detail != text) text += ": " + detail;
  return text;
}

}  // namespace

TransferError::TransferError(CURLcode code, const std::string& detail)
    : std::runtime_error(describe(code, detail)), code_(code) {}

}  // namespace thassarin
