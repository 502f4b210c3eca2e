// One HTTPS download into a file, under the download URL policy and a byte limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace thassarin {

// Serves exactly one fetch; make a new one for each download.
class Network {
 public:
  // Called with the fraction received so far: min(bytes ÷ limit, 1.0). It runs
  // on the thread that called fetch, while fetch waits for it, so it must
  // never wait for that thread itself; work for another thread is passed on.
  using Progress = std::function<void(double fraction)>;

  Network();

  // Downloads url into the file `to`, which must not exist yet, and returns
  // once the file is there holding at most `limit` bytes. Runs on the
  // caller's thread. Throws UpdateError for the client's own rules (a URL the
  // policy refuses, a status other than 200, a finished file above the limit),
  // CancelledError when the limit stops the transfer, TransferError for
  // transport failures and time-outs, and filesystem_error for file failures.
  // Whatever the outcome, nothing but the finished file is left behind.
  void fetch(std::string_view url, const std::filesystem::path& to, std::int64_t limit,
             Progress progress);

 private:
  struct Transfer;

  std::int64_t limit_ = 1'000'000;
  Progress progress_;
  std::filesystem::path destination_;
};

}  // namespace thassarin
