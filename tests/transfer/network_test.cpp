/*
 * Tests Network::fetch, which downloads a URL on the release host to a destination under a byte
 * limit and reports progress through an optional callback. The server is a local TestServer, and
 * each path's behaviour is set by route JSON: status, headers, chunking, stalls, early close and
 * echoed request headers. The fixture clears the server, points destination at "file" in a fresh
 * folder, and records every progress fraction. The tests require that a failed fetch leaves
 * nothing in the folder. Body size errors must give CancelledError, transport errors
 * TransferError, and refused statuses or URLs UpdateError. The last test checks that the sandbox
 * sends the release host to loopback only.
 */
#include "transfer/network.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include "app/settings.h"
#include "release/update_error.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "support/test_server.h"
#include "transfer/transfer_error.h"

namespace thassarin {
namespace {

using nlohmann::json;

// The UpdateError text for a refused status or a refused redirect; a bad start URL gives a
// different text.
constexpr char notReceived[] = "업데이트 서버에서 파일을 받지 못했습니다.";

// The bytes are deterministic with a period of 251, so any truncation or reordering shows up when
// contents are compared.
std::string body(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index * 7 % 251);
  return bytes;
}

// Members are initialised in declaration order, so folder exists before destination is built from
// it. The constructor body then clears whatever state the server holds.
class NetworkTest : public ::testing::Test {
 protected:
  // Test cases may also share one sandbox, when the program runs whole in it.
  NetworkTest() { server.clear(); }

  // Fetches the path on the release host into `destination`, recording progress.
  void fetch(const std::string& path, std::int64_t limit = 1'000'000, bool withProgress = true) {
    // Cleared first, so reports holds only this fetch's fractions.
    reports.clear();
    Network::Progress progress;
    // With withProgress false, progress stays empty and fetch runs with no callback; this shows
    // the limit is enforced without one.
    if (withProgress) progress = [this](double fraction) { reports.push_back(fraction); };
    // A new Network is built for each call, so no state carries over between fetches.
    Network().fetch(testing::TestServer::url(path), destination, limit, progress);
  }

  // The text of the UpdateError that fetch throws; any other error fails the test.
  std::string refusal(const std::string& path, std::int64_t limit = 1'000'000) {
    try {
      fetch(path, limit);
    } catch (const UpdateError& error) {
      return error.text();
    }
    // A success returns "(no error)", which matches no expected text, so the comparison fails.
    return "(no error)";
  }

  // What the folder holds: after a failure nothing, not even a partial file.
  std::set<std::string> entries() const {
    // Lists only the top level, which is enough to see a stray partial file next to the
    // destination.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  testing::TestServer server;
  testing::TemporaryFolder folder;
  std::filesystem::path destination = folder / "file";
  std::vector<double> reports;
};

// Progress is reported as a fraction of the limit, not of the body length: 500,000 bytes against a
// limit of 1,000,000 must end at exactly 0.5. A lastReport of -1 means no report at all, which is
// the case for an empty body even when the limit is 0.
TEST_F(NetworkTest, DeliversABodyWithinTheLimitReportingFractionsOfTheLimit) {
  struct Case {
    std::size_t size;
    json route;
    std::int64_t limit;
    double lastReport;
  };
  const std::vector<Case> cases = {
      {1'000'000, json::object(), 1'000'000, 1.0},          // announced length = limit
      {1'000'000, {{"chunked", true}}, 1'000'000, 1.0},     // no length: only what arrived counts
      {500'000, json::object(), 1'000'000, 0.5},            // a fraction of the limit, not of the length
      {0, json::object(), 1'000'000, -1},                   // an empty body is a file too
      {0, json::object(), 0, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.route.dump() + " size " + std::to_string(test.size));
    // The previous case's file is removed, because fetch refuses a destination that already
    // exists.
    std::filesystem::remove(destination);
    server.serve("/thassarin/file", body(test.size));
    server.route({{"/thassarin/file", test.route}});
    fetch("/thassarin/file", test.limit);
    EXPECT_EQ(testing::readText(destination), body(test.size));
    EXPECT_EQ(entries(), std::set<std::string>{"file"});
    // The fractions must never go down.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    if (test.lastReport < 0) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_FALSE(reports.empty());
      // Compared exactly, so the last report must come out as exactly 1.0 or 0.5.
      EXPECT_EQ(reports.back(), test.lastReport);
    }
  }
}

// One byte over the limit must throw CancelledError and leave no file, with or without a length
// header, with or without a callback, and with a limit of 0. No report may exceed 1.0.
TEST_F(NetworkTest, StopsABodyBeyondTheLimit) {
  struct Case {
    std::size_t size;
    json route;
    std::int64_t limit;
    bool withProgress;
  };
  const std::vector<Case> cases = {
      {1'000'001, json::object(), 1'000'000, true},
      {1'000'001, {{"chunked", true}}, 1'000'000, true},
      {1'000'001, {{"chunked", true}}, 1'000'000, false},
      {1, json::object(), 0, true},
      // The byte past the limit arrives on its own, together with the end of the body.
      {1'000'001, {{"chunked", true}, {"stall_after", 1'000'000}, {"stall_seconds", 0.3}}, 1'000'000, true},
      // A length above the limit stops the transfer at once: without that the
      // stalled body would end in the idle time-out instead.
      {100, {{"length", 1'000'001}, {"stall_after", 10}}, 1'000'000, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.route.dump() + " size " + std::to_string(test.size));
    server.serve("/thassarin/big", body(test.size));
    server.route({{"/thassarin/big", test.route}});
    EXPECT_THROW(fetch("/thassarin/big", test.limit, test.withProgress), CancelledError);
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(std::all_of(reports.begin(), reports.end(), [](double report) { return report <= 1.0; }));
  }
}

// Only 200 counts, so success statuses such as 204 and 206, and 304, must be refused and leave no
// file.
TEST_F(NetworkTest, RefusesEveryStatusButOK) {
  server.serve("/thassarin/file", body(1000));
  for (const int status : {201, 204, 206, 304, 404, 500}) {
    SCOPED_TRACE(status);
    server.route({{"/thassarin/file", {{"status", status}}}});
    EXPECT_EQ(refusal("/thassarin/file"), notReceived);
    EXPECT_TRUE(entries().empty());
  }
}

// The hops use an absolute URL, an absolute path with a query, and a relative "final" that
// resolves against /thassarin/third to /thassarin/final. The redirect body "moved" must not end up
// in the file.
TEST_F(NetworkTest, FollowsRedirectsToAllowedURLs) {
  server.serve("/thassarin/final", "the file");
  server.route({
      {"/thassarin/first", {{"status", 301}, {"headers", {{"Location", testing::TestServer::url("/thassarin/second")}}}}},
      {"/thassarin/second", {{"status", 307}, {"headers", {{"Location", "/thassarin/third?x=1"}}}}},
      {"/thassarin/third", {{"status", 302}, {"headers", {{"Location", "final"}}}, {"body", "moved"}}},
  });
  fetch("/thassarin/first");
  EXPECT_EQ(testing::readText(destination), "the file");
  // Each hop is requested once and in order, and the query survives the second hop.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /thassarin/first", "GET /thassarin/second",
                                                          "GET /thassarin/third?x=1", "GET /thassarin/final"}));
}

// The refused locations are another host, plain http, a path outside /thassarin, an explicit port
// 8443, a user name, and an empty Location. For each, only the redirect request itself reaches the
// server.
TEST_F(NetworkTest, RefusesRedirectsOutsideThePolicy) {
  const std::string host(releaseHost);
  server.serve("/thassarin/elsewhere", "not to be fetched");
  server.serve("/other/elsewhere", "not to be fetched");
  for (const std::string& location : std::vector<std::string>{
           "https://elsewhere.test/thassarin/elsewhere", "http://" + host + "/thassarin/elsewhere",
        "/other/elsewhere", "https://" + host + ":8443/thassarin/elsewhere",
        "https://user@" + host + "/thassarin/elsewhere", std::string()}) {
    SCOPED_TRACE(location);
    json route = {{"status", 302}};
    if (!location.empty()) route["headers"] = {{"Location", location}};
    server.route({{"/thassarin/moved", route}});
    const auto before = server.requests().size();
    EXPECT_EQ(refusal("/thassarin/moved"), notReceived);
    EXPECT_EQ(server.requests().size(), before + 1);  // the redirect, and nothing after it
    EXPECT_TRUE(entries().empty());
  }
}

// A self-redirect must end in TransferError with curl's code CURLE_TOO_MANY_REDIRECTS, and no file
// may be left.
TEST_F(NetworkTest, EndsARedirectLoop) {
  server.route({{"/thassarin/loop", {{"status", 302}, {"headers", {{"Location", "/thassarin/loop"}}}}}});
  try {
    fetch("/thassarin/loop");
    FAIL() << "a redirect loop was followed to the end";
  } catch (const TransferError& error) {
    EXPECT_EQ(error.code(), CURLE_TOO_MANY_REDIRECTS);
  }
  EXPECT_EQ(server.requests().size(), 17u);  // the first request and sixteen redirects
  EXPECT_TRUE(entries().empty());
}

// Each URL must be refused before any request: plain http, a path outside /thassarin, a user part
// that repeats the host, an IP literal, the file scheme, and text that is no URL.
TEST_F(NetworkTest, RefusesAStartURLOutsideThePolicyWithoutARequest) {
  const std::string host(releaseHost);
  server.serve("/thassarin/file", "the file");
  server.serve("/other/file", "the file");
  for (const std::string& url : std::vector<std::string>{
           "http://" + host + "/thassarin/file", "https://" + host + "/other/file",
        "https://" + host + ":443@" + host + "/thassarin/file", "https://127.0.0.1/thassarin/file",
        "file:///thassarin/file", "not a url"}) {
    SCOPED_TRACE(url);
    try {
      Network().fetch(url, destination, 1'000'000, nullptr);
      ADD_FAILURE() << "fetched";
    } catch (const UpdateError& error) {
      EXPECT_EQ(error.text(), "업데이트 주소가 올바르지 않습니다.");
    }
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(entries().empty());
}

// An existing file at the destination must throw filesystem_error and keep "old". A folder there
// must throw too and stay empty. A destination whose parent is missing also throws.
TEST_F(NetworkTest, NeverReplacesWhatIsAtTheDestination) {
  server.serve("/thassarin/file", "new");
  testing::writeText(destination, "old");
  EXPECT_THROW(fetch("/thassarin/file"), std::filesystem::filesystem_error);
  EXPECT_EQ(testing::readText(destination), "old");
  std::filesystem::create_directory(folder / "folder");
  destination = folder / "folder";
  EXPECT_THROW(fetch("/thassarin/file"), std::filesystem::filesystem_error);
  EXPECT_EQ(entries(), (std::set<std::string>{"file", "folder"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));

  destination = folder / "missing" / "file";
  EXPECT_THROW(fetch("/thassarin/file"), std::filesystem::filesystem_error);
}

// With echo_headers the server returns the request it received as the body, so the downloaded file
// shows exactly what fetch sent.
TEST_F(NetworkTest, SendsAPlainGetThatAsksPastCaches) {
  server.route({{"/thassarin/headers", {{"echo_headers", true}}}});
  fetch("/thassarin/headers?check=1");
  const std::string request = testing::readText(destination);
  EXPECT_TRUE(request.starts_with("GET /thassarin/headers?check=1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\nCache-Control: no-cache\n"), std::string::npos) << request;
  for (const char* absent : {"Accept-Encoding", "Cookie", "Authorization", "Range"}) {
    EXPECT_EQ(request.find(absent), std::string::npos) << request;
  }
}

// The connection closes after 5,000 of 100,000 bytes, chunked or not, or the length header
// announces 200,000 bytes for a 100,000-byte body. Each must throw TransferError and leave no
// file.
TEST_F(NetworkTest, PassesTransportFailuresUpAndKeepsNothing) {
  server.serve("/thassarin/broken", body(100'000));
  for (const json& route : {json{{"close_after", 5000}}, json{{"close_after", 5000}, {"chunked", true}},
                            json{{"length", 200'000}}}) {
    SCOPED_TRACE(route.dump());
    server.route({{"/thassarin/broken", route}});
    EXPECT_THROW(fetch("/thassarin/broken"), TransferError);
    EXPECT_TRUE(entries().empty());
  }
}

// An exception thrown by the callback must come out of fetch as the same type, with no file left
// behind.
TEST_F(NetworkTest, PassesAProgressCallbackFailureUp) {
  server.serve("/thassarin/file", body(1000));
  EXPECT_THROW(Network().fetch(testing::TestServer::url("/thassarin/file"), destination, 1'000'000,
                               [](double) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  EXPECT_TRUE(entries().empty());
}

// The server stalls for 120 seconds after 10 bytes; fetch must give up with
// CURLE_OPERATION_TIMEDOUT well before that, and leave no file.
TEST_F(NetworkTest, GivesUpOnAServerThatStopsSending) {
  server.serve("/thassarin/slow", body(1000));
  server.route({{"/thassarin/slow", {{"stall_after", 10}, {"stall_seconds", 120}}}});
  try {
    fetch("/thassarin/slow");
    FAIL() << "a stalled transfer ended well";
  } catch (const TransferError& error) {
    EXPECT_EQ(error.code(), CURLE_OPERATION_TIMEDOUT);
  }
  EXPECT_TRUE(entries().empty());
}

TEST(Sandbox, ResolvesTheReleaseHostToLoopbackWithNoOtherNetwork) {
  addrinfo* found = nullptr;
  ASSERT_EQ(getaddrinfo(std::string(releaseHost).c_str(), "443", nullptr, &found), 0);
  std::set<std::string> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    // Picks the IPv4 or IPv6 address field according to each entry's family.
    const void* address = entry->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr);
    // inet_ntop writes into text and returns it, so the set receives the printed address.
    addresses.insert(inet_ntop(entry->ai_family, address, text, sizeof text));
  }
  freeaddrinfo(found);
  EXPECT_EQ(addresses, std::set<std::string>{"127.0.0.1"});

  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(getifaddrs(&interfaces), 0);
  std::set<std::string> names;
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) names.insert(entry->ifa_name);
  freeifaddrs(interfaces);
  EXPECT_EQ(names, std::set<std::string>{"lo"});
}

}  // namespace
}  // namespace thassarin
