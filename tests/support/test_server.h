// The HTTPS test server of the network sandbox (tests/sandbox), as a test sees
// it: its document root, its routes file and its request log.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace thassarin::testing {

class TestServer {
 public:
  // Reads the sandbox's environment; throws std::runtime_error outside a sandbox.
  TestServer();

  // The https URL of a path on the release host, e.g. "/thassarin/a?check=1".
  static std::string url(const std::string& path);

  // Where the file served at the URL path (e.g. "/thassarin/a") lives.
  std::filesystem::path file(const std::string& path) const;

  // Serves the bytes at the URL path (e.g. "/thassarin/a"), creating folders.
  void serve(const std::string& path, const std::string& bytes) const;

  // Replaces the routes: an object from URL paths to faults, in the format
  // that tests/sandbox/test_server.py describes.
  void route(const nlohmann::json& routes) const;

  // Forgets every file, route and request, as in a fresh sandbox.
  void clear() const;

  // The requests received so far, one "METHOD TARGET" line each.
  std::vector<std::string> requests() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path log_;
  std::filesystem::path routes_;
};

}  // namespace thassarin::testing
