// The launcher's Installer as the installation of the update and launch flow.
#pragma once

#include "install/installer.h"
#include "ui/launcher_presenter.h"

namespace thassarin {

// Forwards each GameInstallation call unchanged to the bound Installer; setReport moves the
// callback into the Installer's report member.
class InstallerPort final : public GameInstallation {
 public:
  explicit InstallerPort(Installer& installer) : installer_(installer) {}

  void setReport(Installer::Report report) override { installer_.report = std::move(report); }
  std::filesystem::path update() override { return installer_.update(); }
  std::optional<Receipt> current() const override { return installer_.current(); }
  std::filesystem::path app(std::string_view version) const override {
    return installer_.app(version);
  }
  void validateApp(const std::filesystem::path& bundle, std::string_view version) const override {
    installer_.validateApp(bundle, version);
  }

 private:
  // Held by reference, so the Installer must outlive the port; AppDelegate declares its Installer
  // first.
  Installer& installer_;
};

}  // namespace thassarin
