#include "transfer/network.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "release/update_error.h"
#include "release/url_policy.h"
#include "transfer/partial_file.h"
#include "transfer/transfer_error.h"

namespace thassarin {
namespace {

constexpr char refusedAddressText[] = "업데이트 주소가 올바르지 않습니다.";
constexpr char notReceivedText[] = "업데이트 서버에서 파일을 받지 못했습니다.";
constexpr char wrongSizeText[] = "업데이트 파일 크기가 올바르지 않습니다.";
constexpr char notCompletedText[] = "다운로드를 완료하지 못했습니다.";

// The longest wait for further data, and for a connection to be made.
constexpr long idleSeconds = 30;
// The longest time for the whole transfer, redirects included.
constexpr std::chrono::seconds wholeTransfer{900};
// Redirects followed in one transfer at most, as other HTTP clients of
// desktop platforms do; a chain that goes on is a loop.
constexpr int redirectCap = 16;

struct FreeHandle {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct FreeList {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct FreeUrl {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where the response just received redirects to: its first Location field,
// resolved against the URL that was requested. None when there is no such
// field or libcurl's URL parser refuses it. Read from the header rather than
// from libcurl's own redirect URL, which is not kept once the unwanted body
// of the redirect has been cut off.
std::optional<std::string> redirectTarget(CURL* handle) {
  curl_header* location = nullptr;
  if (curl_easy_header(handle, "Location", 0, CURLH_HEADER, -1, &location) != CURLHE_OK ||
      *location->value == '\0') {
    return std::nullopt;
  }
  char* requested = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &requested) != CURLE_OK || requested == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<CURLU, FreeUrl> url(curl_url());
  if (!url) throw std::bad_alloc();
  char* text = nullptr;
  if (curl_url_set(url.get(), CURLUPART_URL, requested, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location->value, 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  std::string target(text);
  curl_free(text);
  return target;
}

}  // namespace

// What libcurl's callbacks share with fetch while one transfer runs. Every
// callback runs on the calling thread, inside curl_easy_perform.
struct Network::Transfer {
  Transfer(const Network& network, const std::filesystem::path& destination)
      : network(network), file(destination) {}

  template <typename Value>
  void set(CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(handle.get(), option, value);
    if (code != CURLE_OK) throw TransferError(code, "cannot set up the transfer");
  }

  // Status of the latest response whose status line arrived; 0 before any.
  long status() const {
    long code = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n") {
      // An interim 1xx response is followed by the real one.
      if (const long code = transfer.status(); code >= 200) transfer.responseStatus = code;
    }
    return size * count;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    // Only a 200 response delivers the file; any other body is of no use.
    if (transfer.responseStatus != 200) {
      transfer.bodyRefused = true;
      return CURL_WRITEFUNC_ERROR;
    }
    try {
      transfer.file.append(data, size * count);
      transfer.written += static_cast<std::int64_t>(size * count);
    } catch (...) {
      transfer.failure = std::current_exception();
      return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
  }

  // The limit and progress rule: a body beyond the limit, written or
  // announced, ends the transfer at once; otherwise each new piece of the
  // body is reported as a fraction of the limit.
  static int onProgress(void* context, curl_off_t expected, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.responseStatus != 200) return 0;
    const std::int64_t limit = transfer.network.limit_;
    if (transfer.written > limit || expected > limit) {
      transfer.cancelled = true;
      return 1;
    }
    if (transfer.network.progress_ && transfer.written > transfer.reported) {
      transfer.reported = transfer.written;
      try {
        transfer.network.progress_(
            std::min(static_cast<double>(transfer.written) / static_cast<double>(limit), 1.0));
      } catch (...) {
        transfer.failure = std::current_exception();
        return 1;
      }
    }
    return 0;
  }

  const Network& network;
  PartialFile file;
  // Declared before the handle, which uses them until it is cleaned up.
  char errors[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, FreeList> headers;
  std::unique_ptr<CURL, FreeHandle> handle{curl_easy_init()};
  long responseStatus = 0;
  bool bodyRefused = false;
  bool cancelled = false;
  std::int64_t written = 0;
  std::int64_t reported = 0;
  std::exception_ptr failure;
};

Network::Network() = default;

void Network::fetch(std::string_view url, const std::filesystem::path& to, std::int64_t limit,
                    Progress progress) {
  if (!allowedURL(url)) throw UpdateError(refusedAddressText);
  limit_ = limit;
  progress_ = std::move(progress);
  destination_ = to;

  Transfer transfer(*this, destination_);
  if (!transfer.handle) throw std::bad_alloc();
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  if (headers == nullptr) throw std::bad_alloc();
  transfer.headers.reset(headers);

  // No cookie engine, no credentials from files, no cache and no content
  // decoding are libcurl's defaults or set here: the limit counts the bytes as
  // the server sent them.
  transfer.set(CURLOPT_ERRORBUFFER, transfer.errors);
  transfer.set(CURLOPT_NOSIGNAL, 1L);
  transfer.set(CURLOPT_PROTOCOLS_STR, "https");
  transfer.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  transfer.set(CURLOPT_FOLLOWLOCATION, 0L);
  transfer.set(CURLOPT_HTTPGET, 1L);
  transfer.set(CURLOPT_HTTPHEADER, transfer.headers.get());
  transfer.set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  transfer.set(CURLOPT_CONNECTTIMEOUT, idleSeconds);
  transfer.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  transfer.set(CURLOPT_LOW_SPEED_TIME, idleSeconds);
  transfer.set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  transfer.set(CURLOPT_HEADERDATA, &transfer);
  transfer.set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  transfer.set(CURLOPT_WRITEDATA, &transfer);
  transfer.set(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  transfer.set(CURLOPT_XFERINFODATA, &transfer);
  transfer.set(CURLOPT_NOPROGRESS, 0L);

  // Redirects are followed here, one request at a time, so that every target
  // passes the URL policy before anything is sent to it.
  const auto deadline = std::chrono::steady_clock::now() + wholeTransfer;
  std::string target(url);
  for (int redirects = 0;; ++redirects) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) throw TransferError(CURLE_OPERATION_TIMEDOUT, "the transfer took too long");
    transfer.set(CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    transfer.set(CURLOPT_URL, target.c_str());
    transfer.responseStatus = 0;
    transfer.bodyRefused = false;
    transfer.errors[0] = '\0';

    const CURLcode code = curl_easy_perform(transfer.handle.get());
    if (transfer.failure) std::rethrow_exception(transfer.failure);
    if (transfer.cancelled) {
      throw CancelledError("the download was stopped: it is larger than the limit of " +
                           std::to_string(limit_) + " bytes");
    }
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.bodyRefused)) {
      throw TransferError(code, transfer.errors);
    }

    const long status = transfer.status();
    // Ended without an error, yet without any response to take a file from.
    if (status == 0) throw UpdateError(notCompletedText);
    if (status == 200) {
      // The body is complete; it becomes the file only within the limit.
      if (transfer.file.size() > limit_) throw UpdateError(wrongSizeText);
      transfer.file.moveIntoPlace();
      return;
    }
    // A redirect that is not followed ends the transfer as it is: a response
    // without the file.
    const auto next = isRedirect(status) ? redirectTarget(transfer.handle.get()) : std::nullopt;
    if (!next || !allowedURL(*next)) throw UpdateError(notReceivedText);
    if (redirects == redirectCap) {
      throw TransferError(CURLE_TOO_MANY_REDIRECTS,
                          "more than " + std::to_string(redirectCap) + " redirects");
    }
    target = *next;
  }
}

}  // namespace thassarin
