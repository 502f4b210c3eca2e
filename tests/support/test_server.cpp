#include "support/test_server.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "app/settings.h"
#include "support/programs.h"

namespace thassarin::testing {
namespace {

std::filesystem::path variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run the test in tests/sandbox/sandbox");
  }
  return value;
}

}  // namespace

TestServer::TestServer()
    : root_(variable("THASSARIN_TEST_SERVER_ROOT")),
      log_(variable("THASSARIN_TEST_SERVER_LOG")),
      routes_(variable("THASSARIN_TEST_SERVER_ROUTES")) {}

std::string TestServer::url(const std::string& path) {
  return "https://" + std::string(releaseHost) + path;
}

void TestServer::serve(const std::string& path, const std::string& bytes) const {
  const std::filesystem::path file = root_ / std::filesystem::path(path).relative_path();
  std::filesystem::create_directories(file.parent_path());
  writeText(file, bytes);
}

void TestServer::route(const nlohmann::json& routes) const { writeText(routes_, routes.dump()); }

std::vector<std::string> TestServer::requests() const {
  std::istringstream log(readText(log_));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

}  // namespace thassarin::testing
