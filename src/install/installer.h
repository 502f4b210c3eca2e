// The one way to the installed game: the install root, the receipt naming the
// active version, and where each version's bundle lives.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "release/records.h"

namespace thassarin {

class Installer {
 public:
  // A status line and, for measurable steps, a fraction from 0 to 1. Called
  // from the thread that runs update() and, during the archive download, from
  // the download's thread; it must return quickly and never wait for that thread.
  using Report = std::function<void(const std::string& status, std::optional<double> fraction)>;

  // Binds to a root without touching the disk; the root need not exist.
  explicit Installer(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // Where the signed release manifest is fetched from; starts as releaseURL.
  std::string sourceURL;
  // Status callback of update(); read anew at each use.
  Report report;

  // The active receipt: a readable receipt with a well-formed version whose
  // bundle executable exists. None otherwise; never throws, never writes.
  std::optional<Receipt> current() const;

  // root/versions/VERSION/Thassarin.app, computed without any check.
  std::filesystem::path app(std::string_view version) const;

  // Brings the root to the version that the signed manifest at sourceURL
  // names, or confirms the active one, and returns the bundle to open. Every
  // failure leaves the receipt and the active version as they were.
  std::filesystem::path update();

  // The game-bundle contract (see transfer/bundle_validation.h).
  void validateApp(const std::filesystem::path& bundle, std::string_view version) const;

 private:
  // Passes a status line to report when one is set.
  void say(const std::string& status, std::optional<double> fraction) const;
  // The installing stage of update(): from the verified release to the
  // activated version.
  std::filesystem::path install(const Release& release, const std::filesystem::path& staging);

  std::filesystem::path root_;
};

}  // namespace thassarin
