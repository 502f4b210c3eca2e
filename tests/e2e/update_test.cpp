// The update transaction end to end: the real launcher binary in its install
// and failure test modes, against the HTTPS test server of the sandbox, with
// game bundles sealed and packed by the real publisher tool.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "app/settings.h"
#include "support/archives.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "support/test_server.h"
#include "transfer/digest.h"

namespace thassarin {
namespace {

using testing::builtProgram;
using testing::Outcome;
using testing::readText;
using testing::runProgram;
using testing::writeText;

// The progress lines the install test prints to standard output in this order. Verifying and
// installing appear only when a download happens.
constexpr const char* checking = "새 버전을 확인하고 있어요…";
constexpr const char* verifying = "다운로드한 파일을 확인하고 있어요…";
constexpr const char* installing = "새 버전을 설치하고 있어요…";

// Builds the line the launcher writes to standard error. The text goes in without escaping, so
// this suits only texts without quotes, backslashes or control characters.
std::string errorLine(const std::string& text) { return "UpdateError(text: \"" + text + "\")\n"; }

// Each test gets its own HTTPS test server and a temporary work folder holding the fresh bundles
// and the install root.
class Update : public ::testing::Test {
 protected:
  // The served folder must exist before any archive or manifest is written into it.
  void SetUp() override { std::filesystem::create_directories(published); }

  // A sealed game bundle of the version, made fresh in its own folder.
  std::filesystem::path bundle(const std::string& version, testing::GameBundleOptions options = {}) {
    // The counter gives every bundle a folder of its own, so two bundles of the same version never
    // overwrite each other.
    return testing::makeGameBundle(work / "bundles" / std::to_string(++bundles), version, options);
  }

  // Packs the bundle as /thassarin/Thassarin-V.zip and returns the archive.
  std::filesystem::path archive(const std::string& version, const std::filesystem::path& game) {
    const auto file = published / ("Thassarin-" + version + ".zip");
    // Removes any earlier archive of this version, so packing always starts from no file.
    std::filesystem::remove(file);
    testing::packGameBundle(game, file);
    return file;
  }

  // Signs a manifest for the archive at the given server path and returns its bytes.
  std::string manifest(const std::string& version, const std::filesystem::path& archiveFile,
                       std::vector<std::string> extra = {},
                       const std::string& path = "release.json") {
    // The manifest names the archive by its served URL and passes the archive file to the tool.
    // Extra arguments follow these, as in the cases that pass their own --sha256, --size or
    // --minimum-os.
    std::vector<std::string> arguments = {
        "manifest", "--key", THASSARIN_DEV_RELEASE_KEY, "--out", (published / path).string(),
        "--version", version, "--url", server.url("/thassarin/" + archiveFile.filename().string()),
        "--archive", archiveFile.string()};
    // Any running kernel is at least 1.0.
    if (std::find(extra.begin(), extra.end(), "--minimum-os") == extra.end()) {
      // Added only when extra has none, so a test's own minimum OS is the only one passed.
      extra.insert(extra.end(), {"--minimum-os", "1.0"});
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const Outcome made = runProgram(builtProgram("thassarin-publish"), arguments);
    EXPECT_EQ(made.status, 0) << made.err;
    // Returns the bytes as served, so a test can compare them with the copy the install keeps.
    return readText(published / path);
  }

  // Publishes a whole release of the version: bundle, archive and manifest.
  std::string publish(const std::string& version) {
    return manifest(version, archive(version, bundle(version)));
  }

  Outcome launcher(const std::string& flag, const std::filesystem::path& path) {
    return runProgram(builtProgram("thassarin-launcher"), {flag, path.string()});
  }

  // Passes the absolute root, so the launcher's current folder does not matter here.
  Outcome installTest() { return launcher("--install-test", root); }

  std::string passLine(const std::string& version) const {
    // The launcher reports the absolute path of the installed bundle under versions/<version>.
    return "UPDATER_INSTALL_PASS: " + (root / "versions" / version / "Thassarin.app").string() + "\n";
  }

  // On failure, ASSERT_EQ returns from this helper only; the calling test goes on with its next
  // line.
  void installFirst(const std::string& version) {
    publish(version);
    const Outcome outcome = installTest();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }

  std::size_t requestsFor(const std::string& name) const {
    // Counts request lines that begin with the path, so a query string after the name still
    // counts.
    const std::string prefix = "GET /thassarin/" + name;
    std::size_t count = 0;
    for (const auto& line : server.requests()) count += line.starts_with(prefix) ? 1 : 0;
    return count;
  }

  bool stagingLeft() const {
    // Looks only at the root's direct entries whose names begin with "staging-", compared
    // case-sensitively.
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      if (entry.path().filename().string().starts_with("staging-")) return true;
    }
    return false;
  }

  testing::TestServer server;
  // The server's folder for /thassarin; a file written here is served under that path.
  std::filesystem::path published = server.file("/thassarin");
  testing::TemporaryFolder work;
  // The root does not exist until the launcher or a test creates it.
  std::filesystem::path root = work / "install";
  int bundles = 0;
};

TEST_F(Update, InstallsAFreshRootThenKeepsItWithoutDownloadingAgain) {
  // The first run downloads once and prints all three steps. The second run finds its receipt
  // matching the manifest, prints only the checking line and downloads nothing.
  const std::string served = publish("1.0.0");

  const Outcome first = installTest();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, std::string(checking) + "\n" + verifying + "\n" + installing + "\n" +
                           passLine("1.0.0"));
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(readText(root / "versions/1.0.0/release.json"), served);
  // The receipt is compact JSON holding the version and the digest of the served archive, in that
  // key order.
  EXPECT_EQ(readText(root / "current.json"),
            R"({"version":"1.0.0","sha256":")" +
                digest(published / "Thassarin-1.0.0.zip") + "\"}");
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "versions/1.0.0/Thassarin.app/Contents/MacOS/Thassarin"));
  EXPECT_FALSE(stagingLeft());
  // One request for the archive, before the second run.
  EXPECT_EQ(requestsFor("Thassarin-1.0.0.zip"), 1u);
  // The manifest is asked for with the minute count as its only query.
  EXPECT_TRUE(server.requests().front().starts_with("GET /thassarin/release.json?check=")) << server.requests().front();

  const Outcome second = installTest();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, std::string(checking) + "\n" + passLine("1.0.0"));
  // Still one request: the second run did not fetch the archive again.
  EXPECT_EQ(requestsFor("Thassarin-1.0.0.zip"), 1u);
  EXPECT_FALSE(stagingLeft());
}

TEST_F(Update, InstallsANewerVersionBesideTheOlderAndNeverGoesBack) {
  installFirst("1.0.0");
  // Kept so the older manifest can be served again later.
  const std::string older = readText(published / "release.json");
  publish("1.1.0");
  const Outcome newer = installTest();
  EXPECT_EQ(newer.status, 0) << newer.err;
  // Only the final line is compared; the step lines before it are covered by the fresh-install
  // test.
  EXPECT_EQ(newer.out.substr(newer.out.rfind("UPDATER")), passLine("1.1.0"));
  EXPECT_TRUE(std::filesystem::exists(root / "versions/1.0.0/Thassarin.app"));
  EXPECT_NE(readText(root / "current.json").find("\"1.1.0\""), std::string::npos);

  // Serving the older manifest again keeps 1.1.0: the run only checks and reports the newer
  // version as installed.
  writeText(published / "release.json", older);
  const Outcome kept = installTest();
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, std::string(checking) + "\n" + passLine("1.1.0"));
}

TEST_F(Update, RefusesABadArchiveAndLeavesTheInstallAsItWas) {
  installFirst("1.0.0");
  const std::string receipt = readText(root / "current.json");
  const std::string damaged = errorLine("다운로드한 파일이 손상되었습니다. 다시 실행하면 새로 받습니다.");
  const std::string structure = errorLine("설치 파일 구조가 올바르지 않습니다.");
  const std::string notFound = errorLine("설치할 게임 파일을 찾지 못했습니다.");
  const std::string unverified = errorLine("설치 파일을 확인하지 못했습니다. 다시 시도해 주세요.");
  // Writes the entries straight into the served 2.0.0 archive, without the usual packing of a
  // bundle folder.
  const auto zipOf = [&](std::vector<testing::ZipEntry> entries) {
    const auto file = published / "Thassarin-2.0.0.zip";
    testing::writeZip(file, entries);
    return file;
  };
  // A valid sealed bundle as entries under Thassarin.app, the base to which a case adds one bad
  // entry.
  const auto good = [&] { return testing::folderEntries(bundle("2.0.0"), "Thassarin.app"); };
  const auto escaping = [&](const std::string& name) {
    auto entries = good();
    entries.push_back({name, "escaped"});
    return entries;
  };

  // Each case pairs the error line expected on standard error with a step that publishes a broken
  // 2.0.0 and returns a name for failure messages.
  const std::vector<std::pair<std::string, std::function<std::string()>>> cases = {
      {damaged, [&] {  // one byte short of what the manifest says
         const auto file = archive("2.0.0", bundle("2.0.0"));
         const std::string whole = readText(file);
         manifest("2.0.0", file);
         // Truncated after signing, so the served file is one byte shorter than the size the
         // manifest was made from.
         writeText(file, whole.substr(0, whole.size() - 1));
         return "short";
       }},
      {damaged, [&] {
         manifest("2.0.0", archive("2.0.0", bundle("2.0.0")), {"--sha256", std::string(64, '0')});
         return "other digest";
       }},
      {damaged, [&] {
         const auto file = archive("2.0.0", bundle("2.0.0"));
         std::string upper = digest(file);
         // A digest that differs only in letter case is refused as damaged, so digests must match
         // exactly.
         for (char& c : upper) c = static_cast<char>(std::toupper(c));
         manifest("2.0.0", file, {"--sha256", upper});
         return "uppercase digest";
       }},
      {structure, [&] { manifest("2.0.0", zipOf(escaping("../../../escape"))); return "../"; }},
      {structure, [&] { manifest("2.0.0", zipOf(escaping((work / "escape").string()))); return "/"; }},
      {structure, [&] {
         // A name that starts inside the bundle but climbs out with .. is refused, just like a
         // leading ../ or an absolute path.
         manifest("2.0.0", zipOf(escaping("Thassarin.app/../../../../escape")));
         return "inner ..";
       }},
      {notFound, [&] {
         auto entries = good();
         // A second .app beside the first leaves more than one bundle at the top level, and the
         // install finds no game to take.
         const auto second = testing::folderEntries(bundle("2.0.0"), "Other.app");
         entries.insert(entries.end(), second.begin(), second.end());
         manifest("2.0.0", zipOf(entries));
         return "two bundles";
       }},
      {notFound, [&] {
         // The bundle must sit at the archive's top level, not inside a folder.
         manifest("2.0.0", zipOf(testing::folderEntries(bundle("2.0.0"), "Games/Thassarin.app")));
         return "nested bundle";
       }},
      {notFound, [&] {
         // The suffix must be exactly .app in lower case.
         manifest("2.0.0", zipOf(testing::folderEntries(bundle("2.0.0"), "Thassarin.APP")));
         return ".APP";
       }},
      {unverified, [&] {
         const auto game = bundle("2.0.0");
         // Written after sealing, so the bundle no longer matches its seal and the check after
         // unpacking fails.
         writeText(game / "Contents/Resources.txt", "added after sealing");
         manifest("2.0.0", archive("2.0.0", game));
         return "changed after sealing";
       }},
  };
  // Each case runs against the intact 1.0.0 install. The receipt must stay the same, and there
  // must be no 2.0.0 folder, no escaped file outside the root and no staging folder.
  for (const auto& [expected, prepare] : cases) {
    const std::string name = prepare();
    const Outcome outcome = installTest();
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_EQ(outcome.err, expected) << name;
    EXPECT_EQ(readText(root / "current.json"), receipt) << name;
    EXPECT_FALSE(std::filesystem::exists(root / "versions/2.0.0")) << name;
    EXPECT_FALSE(std::filesystem::exists(work / "escape")) << name;
    EXPECT_FALSE(stagingLeft()) << name;
  }
  // After every refused archive, the failure test still finds the install intact.
  EXPECT_EQ(launcher("--failure-test", root).status, 0);
}

TEST_F(Update, StopsBeforeDownloadingWhatTheInstallCannotTake) {
  installFirst("1.0.0");
  const std::string receipt = readText(root / "current.json");
  const auto installed = published / "Thassarin-1.0.0.zip";

  // Same version as installed but another digest; this run is refused without downloading.
  manifest("1.0.0", installed, {"--sha256", std::string(64, 'b')});
  EXPECT_EQ(installTest().err,
            errorLine("같은 버전의 파일 정보가 변경되었습니다. 업데이트를 중단했습니다."));

  // Asked before the receipt: the installed version itself is not confirmed.
  manifest("1.0.0", installed, {"--minimum-os", "999.0"});
  EXPECT_EQ(installTest().err, errorLine("이 버전은 macOS 999.0 이상이 필요합니다."));

  EXPECT_EQ(readText(root / "current.json"), receipt);
  // Neither refusal fetched the archive; the count stays at the one request of the first install.
  EXPECT_EQ(requestsFor("Thassarin-1.0.0.zip"), 1u);
}

TEST_F(Update, NeedsMoreThanFourTimesTheArchiveInFreeSpace) {
  std::filesystem::create_directories(root);
  // Caps the root at 2 MiB (2097152 bytes). Four times the declared size of 600000 is 2400000,
  // which is more than that.
  ASSERT_EQ(::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
  manifest("1.0.0", archive("1.0.0", bundle("1.0.0")), {"--size", "600000"});
  const Outcome outcome = installTest();
  ::umount(root.c_str());
  EXPECT_EQ(outcome.err,
            errorLine("업데이트를 위해 저장 공간을 확보해 주세요. 기존 게임은 유지됩니다."));
  // The space check comes before the download, so the archive is never requested.
  EXPECT_EQ(requestsFor("Thassarin-1.0.0.zip"), 0u);
}

TEST_F(Update, SweepsLeftoversOfEarlierRuns) {
  // Only names starting with exactly "staging-" are removed, folders and files alike; "Staging-1"
  // and "stagingX" must stay.
  std::filesystem::create_directories(root / "staging-ABC" / "unpacked");
  writeText(root / "staging-1", "");
  writeText(root / "Staging-1", "");
  writeText(root / "stagingX", "");
  // The sweep happens even when the run fails.
  const Outcome outcome = installTest();
  // Nothing is published, so this run fails, but only after the sweep.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(std::filesystem::exists(root / "staging-ABC"));
  EXPECT_FALSE(std::filesystem::exists(root / "staging-1"));
  EXPECT_TRUE(std::filesystem::exists(root / "Staging-1"));
  EXPECT_TRUE(std::filesystem::exists(root / "stagingX"));
}

TEST_F(Update, InstallTestTakesARelativeRootFromTheCurrentFolder) {
  publish("1.0.0");
  // Runs in the work folder, so relative/root resolves to work/relative/root.
  const Outcome outcome = runProgram(builtProgram("thassarin-launcher"),
                                     {"--install-test", "relative/root"}, {}, work.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.out.ends_with(
      "UPDATER_INSTALL_PASS: " + (work / "relative/root/versions/1.0.0/Thassarin.app").string() + "\n"));
}

TEST_F(Update, FailureTestProvesTheInstallSurvivesAFailedUpdate) {
  EXPECT_EQ(launcher("--failure-test", root).status, 1);
  EXPECT_TRUE(server.requests().empty()) << "no receipt: nothing may be asked of the server";

  installFirst("1.0.0");
  const Outcome intact = launcher("--failure-test", root);
  EXPECT_EQ(intact.status, 0) << intact.err;
  EXPECT_EQ(intact.out, "UPDATER_FAILURE_PRESERVES_INSTALL_PASS\n");
  EXPECT_EQ(intact.err, "");
  // Exactly one request goes to this name, which is not published. The install must survive that
  // failed update.
  EXPECT_EQ(requestsFor("unavailable-test-release.json"), 1u);

  // Once a release is served at that name, the update no longer fails, and the failure test
  // reports the changed state.
  manifest("1.1.0", archive("1.1.0", bundle("1.1.0")), {}, "unavailable-test-release.json");
  const Outcome updated = launcher("--failure-test", root);
  EXPECT_EQ(updated.status, 1);
  EXPECT_EQ(updated.out, "");
  EXPECT_EQ(updated.err, errorLine("Fallback state changed"));
}

TEST_F(Update, AKilledRunLeavesTheInstallUsableAndTheNextRunSucceeds) {
  installFirst("1.0.0");
  const std::string receipt = readText(root / "current.json");
  // A large resource keeps the unpacking and checking steps long enough to be caught.
  const auto game = bundle("2.0.0", {.sealed = false});
  // 48 << 20 is 50331648 bytes, written before sealing so the bundle stays valid.
  writeText(game / "Contents/Resources.bin", std::string(48 << 20, 'r'));
  testing::sealGameBundle(game);
  manifest("2.0.0", archive("2.0.0", game));

  // Polls every 200 microseconds for up to 60 seconds; false means the moment was never reached
  // and the test stops.
  const auto waitFor = [](const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  };
  const auto unpacking = [&] {
    std::error_code error;
    // Errors go to the error_code, so the scan does not throw while the launcher creates and
    // removes staging folders under it.
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
      if (std::filesystem::exists(entry.path() / "unpacked/Thassarin.app", error)) return true;
    }
    return false;
  };
  // The first moment gives the archive the route stall_after 1000 and kills once the archive is
  // requested. The second serves normally and kills once a staging folder holds the unpacked
  // bundle.
  const std::tuple<const char*, nlohmann::json, std::function<bool()>> moments[] = {
      {"during the download", {{"/thassarin/Thassarin-2.0.0.zip", {{"stall_after", 1000}}}},
       [&] { return requestsFor("Thassarin-2.0.0.zip") > 0; }},
      {"after unpacking", nlohmann::json::object(), unpacking},
  };
  for (const auto& [moment, serving, reached] : moments) {
    server.route(serving);
    testing::BackgroundProgram run(builtProgram("thassarin-launcher"), {"--install-test", root.string()});
    ASSERT_TRUE(waitFor(reached)) << moment;
    run.signal(SIGKILL);
    // The run must have ended by SIGKILL, which wait reports as 128 plus the signal number.
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
    // A killed run leaves the receipt unchanged, and the failure test still passes on the old
    // version.
    EXPECT_EQ(readText(root / "current.json"), receipt) << moment;
    EXPECT_EQ(launcher("--failure-test", root).status, 0) << moment;
  }
  // Clears the routes, so the next run downloads the whole archive, installs 2.0.0 and leaves no
  // staging folder of the killed runs.
  server.route(nlohmann::json::object());
  const Outcome next = installTest();
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out.substr(next.out.rfind("UPDATER")), passLine("2.0.0"));
  EXPECT_FALSE(stagingLeft());
}

}  // namespace
}  // namespace thassarin
