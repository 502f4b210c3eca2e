/*
 * Gives tests access to the sandbox's HTTPS server through three paths read from the environment:
 * a document root for served files, a JSON routes file, and a request log. serve and file map URL
 * paths into the root, route rewrites the routes file, and requests reads the log line by line.
 * clear empties all three; this code never starts the server itself.
 */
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
  // An empty value counts as unset, so a half-configured environment fails at construction instead
  // of at first use.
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
  // The path is appended unchanged, so it must begin with "/".
  return "https://" + std::string(releaseHost) + path;
}

std::filesystem::path TestServer::file(const std::string& path) const {
  // relative_path drops the leading "/". This way "/thassarin/a" becomes root_/thassarin/a instead
  // of replacing root_ the way an absolute path would.
  return root_ / std::filesystem::path(path).relative_path();
}

void TestServer::serve(const std::string& path, const std::string& bytes) const {
  const std::filesystem::path served = file(path);
  std::filesystem::create_directories(served.parent_path());
  writeText(served, bytes);
}

// Replaces the whole routes file with the serialized JSON.
void TestServer::route(const nlohmann::json& routes) const { writeText(routes_, routes.dump()); }

void TestServer::clear() const {
  // Removes everything inside the root but keeps the root folder itself.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(entry);
  route(nlohmann::json::object());
  writeText(log_, "");
}

std::vector<std::string> TestServer::requests() const {
  std::istringstream log(readText(log_));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

}  // namespace thassarin::testing
