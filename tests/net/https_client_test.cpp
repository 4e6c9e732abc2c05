/*
 * Runs https_get against a local HTTPS test server and against bare loopback sockets, checking
 * replies of any status, gzip decoding, each failure class, per-wait time-outs and the overall
 * deadline, redirects and the body cap. Each test gets a fresh HttpsClientTest whose options trust
 * the server's CA file and allow one second per wait; a test sets a reply for a host name, may
 * change the options, calls get and compares the error class by name, so a mismatch prints both
 * names. Many tests clear and then read the server's request log to prove which hosts were asked
 * and how often. Timing tests bound the whole call's duration from below and above.
 */
#include "net/https_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "error_names.h"
#include "support/https_test_server.h"

namespace tovrel::net {
namespace {

using std::chrono::milliseconds;
using testing::HttpsTestServer;
using testing::Reply;
using testing::ReplyMode;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// One mebibyte, 1,048,576 bytes; the body caps in CapsTheBody are multiples of it.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Sanitizers keep freed memory and shadow every byte, so the peak resident
// size says nothing about the code under test there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kIsPeakRssMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
// This branch covers sanitizers that only __has_feature reports, memory sanitizer included, which
// the first test does not look for.
constexpr bool kIsPeakRssMeaningful = false;
#else
constexpr bool kIsPeakRssMeaningful = true;
#endif
#else
constexpr bool kIsPeakRssMeaningful = true;
#endif

// Besides the class, every failure must have ok() false, no partial body and a non-empty error
// text to explain it.
void expect_failure(const HttpsReply& reply, HttpsError expected) {
  EXPECT_STREQ(name_of(reply.error), name_of(expected)) << reply.error_text;
  EXPECT_FALSE(reply.ok());
  EXPECT_TRUE(reply.body.empty());
  EXPECT_FALSE(reply.error_text.empty());
}

// Uses the steady clock, so a change of wall-clock time cannot move the timing bounds.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ru_maxrss is the process's high-water mark, in KiB on Linux, so the difference of two readings
// counts only growth beyond the earlier peak.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string gzip(const std::string& data) {
  z_stream stream{};
  // A window of 15 + 16 asks zlib for a gzip wrapper rather than a zlib one, matching
  // Content-Encoding: gzip.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // Sizing the output by deflateBound lets one deflate call with Z_FINISH complete; the string is
  // then cut to total_out.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A TCP socket on 127.0.0.1; listening (the kernel completes connections
// that nobody ever serves) or merely bound (connections are refused).
class LoopbackSocket {
 public:
  // Binding a zeroed address leaves port 0, so the kernel picks a free port, which getsockname
  // then reads back.
  explicit LoopbackSocket(bool is_listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A listening socket that never accepts still completes TCP handshakes up to its backlog, so
    // the client connects and then waits for a TLS reply that never comes.
    if (is_listening) ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // Closing the socket releases the port once the test ends.
  ~LoopbackSocket() { ::close(fd_); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  std::string url() const { return "https://localhost:" + std::to_string(port_) + "/ajax.json"; }

 private:
  int fd_;
  int port_ = 0;
};

class HttpsClientTest : public ::testing::Test {
 protected:
  HttpsClientTest() {
    // The client trusts the test server's CA, and a one-second wait keeps failing cases short.
    options.test_ca_file = server.ca_file();
    options.timeout = milliseconds(1000);
  }

  // Builds the address on the test server for the given host name, so one server answers many
  // names with different replies.
  HttpsReply get(const std::string& host, const std::string& path = "/ajax.json") {
    return https_get(server.url(host, path), options);
  }

  HttpsTestServer server;
  HttpsOptions options;
};

// --- replies -------------------------------------------------------------

TEST_F(HttpsClientTest, ReturnsStatusAndBodyWhateverTheStatus) {
  struct Case {
    int status;
    const char* body;
  };
  // Error statuses and an empty body are still replies: the client reports None and passes status
  // and body through.
  constexpr Case kCases[] = {
      {200, "{\"version\":\"1.4.2\"}"},
      {500, "<html><body>Internal error</body></html>"},
      {404, ""},
      {503, "{\"current\":{}}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status);
    // Each iteration replaces the reply for the same host before asking.
    server.set_reply("status.localhost", {.status = c.status, .body = c.body});
    const HttpsReply reply = get("status.localhost");
    EXPECT_STREQ(name_of(reply.error), "None") << reply.error_text;
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
  }
}

TEST_F(HttpsClientTest, FetchesWholeFeedDocument) {
  const std::string document = testing::good_feed_document();
  server.set_reply("call5.localhost", {.body = document});
  const HttpsReply reply = get("call5.localhost");
  ASSERT_TRUE(reply.ok()) << reply.error_text;
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, document);
  // Exactly one entry: the client made no retry and no extra request.
  EXPECT_EQ(server.request_log(), Strings{"call5.localhost"});
}

TEST_F(HttpsClientTest, DecodesCompressedBody) {
  const std::string document = testing::good_feed_document();
  server.set_reply("feed.localhost",
                   {.body = gzip(document), .headers = {{"Content-Encoding", "gzip"}}});
  const HttpsReply reply = get("feed.localhost");
  ASSERT_TRUE(reply.ok()) << reply.error_text;
  EXPECT_EQ(reply.body, document);
}

// Data that is not gzip under a gzip header must fail as Transfer, not come back as a reply.
TEST_F(HttpsClientTest, BrokenCompressionIsTransferFailure) {
  server.set_reply("broken.localhost",
                   {.body = "not gzip at all", .headers = {{"Content-Encoding", "gzip"}}});
  expect_failure(get("broken.localhost"), HttpsError::Transfer);
}

// --- failures of the exchange ----------------------------------------------

TEST_F(HttpsClientTest, ReportsFailuresOfTheServer) {
  struct Case {
    const char* host;
    ReplyMode mode;  // unknown.localhost is never set: it closes without answering
    bool trusts_test_ca;
    HttpsError expected;
  };
  // For call1 the CA file is emptied, so only the system store is consulted, and the test CA is
  // not in it.
  constexpr Case kCases[] = {
      {"unknown.localhost", ReplyMode::CloseConnection, true, HttpsError::Transfer},
      {"tls.localhost", ReplyMode::TlsFailure, true, HttpsError::Tls},
      {"wrong.localhost", ReplyMode::WrongHostCert, true, HttpsError::Tls},
      {"expired.localhost", ReplyMode::ExpiredCert, true, HttpsError::Tls},
      {"call1.localhost", ReplyMode::Normal, false, HttpsError::Tls},  // system store only
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    // unknown.localhost gets no reply, so the server closes on it.
    if (c.mode != ReplyMode::CloseConnection) {
      server.set_reply(c.host, {.mode = c.mode, .body = "{}"});
    }
    // Options persist across iterations, so the CA file is set anew for each case.
    options.test_ca_file = c.trusts_test_ca ? server.ca_file() : "";
    server.clear_log();
    const HttpsReply reply = get(c.host);
    expect_failure(reply, c.expected);
    // Even cases that fail in the handshake must show up once in the log: the client reached the
    // server exactly once and did not retry.
    EXPECT_EQ(server.request_log(), Strings{c.host});
  }
}

TEST_F(HttpsClientTest, RefusedConnectionIsConnectFailure) {
  // A bound socket that does not listen refuses the connection, which must be classed as Connect.
  const LoopbackSocket closed_port(false);
  expect_failure(https_get(closed_port.url(), options), HttpsError::Connect);
}

TEST_F(HttpsClientTest, RejectsAddressesThatAreNotHttps) {
  const std::string port = std::to_string(server.port());
  // Other schemes, a missing scheme, an empty host, plain text and the empty string all count as
  // bad addresses.
  const std::string addresses[] = {
      "http://call1.localhost:" + port + "/ajax.json",
      "ftp://call1.localhost:" + port + "/ajax.json",
      "file:///etc/passwd",
      "call1.localhost:" + port + "/ajax.json",
      "https://",
      "not an address",
      "",
  };
  server.set_reply("call1.localhost", {.body = "{}"});
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    expect_failure(https_get(address, options), HttpsError::BadAddress);
  }
  // Bad addresses are rejected before any connection, so the server saw nothing.
  EXPECT_TRUE(server.request_log().empty());
}

// --- time-out ----------------------------------------------------------------

struct TimingCase {
  const char* name;
  ReplyMode mode;
  int delay_ms;
  const char* body;
  int timeout_ms;
  double min_seconds;  // bounds of the whole call
  double max_seconds;
};

// Options come by value, so the changed time-out does not leak back into the fixture.
void expect_timing(HttpsTestServer& server, HttpsOptions options, const TimingCase& c,
                   HttpsError expected) {
  SCOPED_TRACE(c.name);
  server.set_reply("slow.localhost",
                   {.mode = c.mode, .body = c.body, .delay = milliseconds(c.delay_ms)});
  options.timeout = milliseconds(c.timeout_ms);
  const auto start = Clock::now();
  const HttpsReply reply = https_get(server.url("slow.localhost"), options);
  // Elapsed time includes connection set-up, which is why the upper bounds leave slack.
  const double elapsed = seconds_since(start);
  EXPECT_STREQ(name_of(reply.error), name_of(expected)) << reply.error_text;
  if (expected == HttpsError::None) {
    EXPECT_EQ(reply.body, c.body);
  }
  EXPECT_GE(elapsed, c.min_seconds);
  EXPECT_LE(elapsed, c.max_seconds);
}

TEST_F(HttpsClientTest, TimesOutWhenAWaitForDataIsTooLong) {
  // Whichever phase stalls, the call ends about one time-out after the wait begins, between 0.95
  // and 1.5 seconds.
  constexpr TimingCase kCases[] = {
      {"silence after the request", ReplyMode::Silence, 0, "", 1000, 0.95, 1.5},
      {"late headers", ReplyMode::Normal, 3000, "{}", 1000, 0.95, 1.5},
      {"stall after the headers", ReplyMode::SlowBody, 3000, "{}", 1000, 0.95, 1.5},
  };
  for (const TimingCase& c : kCases) expect_timing(server, options, c, HttpsError::Timeout);
}

// Within the deadline, only each wait is timed.
TEST_F(HttpsClientTest, WaitsAsLongAsDataKeepsComing) {
  // The bounds fit one delay per body byte: 8 bytes × 250 ms is 2 s, and 3 bytes × 1200 ms is 3.6
  // s, each single wait staying below the time-out.
  constexpr TimingCase kCases[] = {
      {"steady body", ReplyMode::SlowBody, 250, "{\"a\":12}", 1000, 1.9, 3.0},
      // Under one byte a second, yet each wait is within the time-out.
      {"trickle", ReplyMode::SlowBody, 1200, "{1}", 2000, 3.5, 4.5},
  };
  for (const TimingCase& c : kCases) expect_timing(server, options, c, HttpsError::None);
}

// A peer that keeps every wait short but never finishes is ended by the
// deadline, whatever phase it drags out.
TEST_F(HttpsClientTest, DeadlineBoundsTheWholeRequest) {
  // The deadline of 2 s covers the whole call, separately from the per-wait time-out.
  options.deadline = milliseconds(2000);
  constexpr TimingCase kCases[] = {
      {"a byte every 0.4 s", ReplyMode::SlowBody, 400, "{\"trickle\": \"0123456789\"}", 1000, 1.95,
       3.5},
      {"silence", ReplyMode::Silence, 0, "", 5000, 1.95, 3.5},
  };
  for (const TimingCase& c : kCases) expect_timing(server, options, c, HttpsError::Timeout);
  // With a 5 s time-out, a listening socket that never answers the handshake must also be cut off
  // by the 2 s deadline.
  const LoopbackSocket never_served(true);
  options.timeout = milliseconds(5000);
  const auto start = Clock::now();
  expect_failure(https_get(never_served.url(), options), HttpsError::Timeout);
  EXPECT_LE(seconds_since(start), 3.5);
}

// libcurl would write the TLS secrets of each connection to the file this
// variable names; the client switches it off.
TEST_F(HttpsClientTest, WritesNoTlsSecretsWhereTheEnvironmentSays) {
  // libcurl reads the variable once, at its start, so the GET runs in a
  // process of its own. A plain fork() of this process, whose test server
  // runs threads, can leave the child stuck on a lock one of them held (it
  // did under the sanitizers); the threadsafe style starts this program
  // afresh instead, which runs the test up to the statement again. The file's
  // name goes to that run through the environment.
  constexpr const char* name_variable = "TOVREL_TEST_KEY_LOG";
  // In the re-run child the variable is already set, so parent and child agree on the file name;
  // the parent builds it from the temp directory and its pid.
  const char* inherited = std::getenv(name_variable);
  const std::string key_log =
      inherited != nullptr ? inherited
                           : ::testing::TempDir() + "tovrel-keylog-" + std::to_string(::getpid());
  ::setenv(name_variable, key_log.c_str(), 1);
  server.set_reply("feed.localhost", {.body = "{}"});
  options.timeout = milliseconds(5000);  // a fresh process under a sanitizer starts slowly
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("SSLKEYLOGFILE", key_log.c_str(), 1);
        _exit(https_get(server.url("feed.localhost"), options).ok() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv(name_variable);
  std::error_code error;
  // The child's GET succeeded, yet no key file may exist; the error_code overloads keep these
  // checks from throwing.
  EXPECT_FALSE(std::filesystem::exists(key_log, error));
  // Removes any file that was written, so later runs start clean.
  std::filesystem::remove(key_log, error);
}

TEST_F(HttpsClientTest, TimeOutAppliesToTheHandshake) {
  // The handshake gets no answer, so the fixture's one-second wait must end the call well within
  // 3.5 s.
  const LoopbackSocket never_served(true);
  const auto start = Clock::now();
  expect_failure(https_get(never_served.url(), options), HttpsError::Timeout);
  EXPECT_LE(seconds_since(start), 3.5);
}

// --- redirects ---------------------------------------------------------------

// In a location, "@" stands for "target.localhost:PORT".
std::string expand(const std::string& location, const HttpsTestServer& server) {
  // Only the first '@' is replaced; a location without one passes unchanged.
  const std::size_t at = location.find('@');
  if (at == std::string::npos) return location;
  return location.substr(0, at) + "target.localhost:" + std::to_string(server.port()) +
         location.substr(at + 1);
}

TEST_F(HttpsClientTest, FollowsRedirectsToHttps) {
  struct Case {
    int status;
    const char* location;
  };
  // Covers an absolute location, a root path, a scheme-relative one that keeps https, and an
  // upper-case scheme, since URL schemes are case-insensitive.
  constexpr Case kCases[] = {
      {302, "https://@/ajax.json"},
      {301, "https://@/"},
      {307, "//@/ajax.json"},  // the scheme stays https
      {308, "HTTPS://@/"},
  };
  server.set_reply("target.localhost", {.body = "{\"here\":1}"});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.location);
    server.set_reply("redirect.localhost",
                     {.status = c.status, .headers = {{"Location", expand(c.location, server)}}});
    server.clear_log();
    const HttpsReply reply = get("redirect.localhost");
    ASSERT_TRUE(reply.ok()) << reply.error_text;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"here\":1}");
    // The log must show both hosts in this order, the redirect first.
    EXPECT_EQ(server.request_log(), (Strings{"redirect.localhost", "target.localhost"}));
  }
}

TEST_F(HttpsClientTest, RefusesRedirectsToOtherSchemes) {
  constexpr const char* kLocations[] = {
      "http://@/ajax.json",
      "file:///etc/passwd",
      "ftp://@/ajax.json",
  };
  server.set_reply("target.localhost", {.body = "{}"});
  for (const char* location : kLocations) {
    SCOPED_TRACE(location);
    server.set_reply(
        "redirect.localhost",
        {.status = 302, .body = "moved", .headers = {{"Location", expand(location, server)}}});
    server.clear_log();
    expect_failure(get("redirect.localhost"), HttpsError::RedirectNotHttps);
    // Only the redirecting host was asked; the refused target never got a request.
    EXPECT_EQ(server.request_log(), Strings{"redirect.localhost"});
  }
}

TEST_F(HttpsClientTest, StopsRedirectLoop) {
  server.set_reply(
      "loop.localhost",
      {.status = 302, .headers = {{"Location", server.url("loop.localhost", "/again")}}});
  // With at most 3 redirects, the original request plus three followed redirects makes 4 requests,
  // and the fourth 302 is refused without a fifth.
  options.max_redirects = 3;
  expect_failure(get("loop.localhost"), HttpsError::TooManyRedirects);
  EXPECT_EQ(server.request_count("loop.localhost"), 4);
}

// --- size of the body ----------------------------------------------------------

TEST_F(HttpsClientTest, CapsTheBody) {
  // 4 MiB of zeros compresses to a small body, which inflates past a 1 MiB cap but fits an 8 MiB
  // one.
  const std::string zeros = gzip(std::string(4 * kMiB, '\0'));
  struct Case {
    const char* name;
    Reply reply;
    std::size_t max_body_bytes;
    HttpsError expected;
  };
  // The cap is inclusive: 1000 bytes pass a 1000-byte cap and 1001 fail; declared and endless
  // bodies must fail without being kept whole.
  const Case cases[] = {
      {"exactly the cap", {.body = std::string(1000, 'x')}, 1000, HttpsError::None},
      {"one byte over the cap", {.body = std::string(1001, 'x')}, 1000, HttpsError::BodyTooLarge},
      {"50 MiB declared",
       {.mode = ReplyMode::EndlessBody, .headers = {{"Content-Length", std::to_string(50 * kMiB)}}},
       16 * kMiB,
       HttpsError::BodyTooLarge},
      {"endless, no length", {.mode = ReplyMode::EndlessBody}, 16 * kMiB, HttpsError::BodyTooLarge},
      {"endless, small cap", {.mode = ReplyMode::EndlessBody}, 100000, HttpsError::BodyTooLarge},
      // The cap counts decoded bytes: a small compressed body can inflate.
      {"inflates past the cap",
       {.body = zeros, .headers = {{"Content-Encoding", "gzip"}}},
       kMiB,
       HttpsError::BodyTooLarge},
      {"inflates within the cap",
       {.body = zeros, .headers = {{"Content-Encoding", "gzip"}}},
       8 * kMiB,
       HttpsError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set_reply("big.localhost", c.reply);
    options.max_body_bytes = c.max_body_bytes;
    const long rss_before = peak_rss_kib();
    const HttpsReply reply = get("big.localhost");
    EXPECT_STREQ(name_of(reply.error), name_of(c.expected)) << reply.error_text;
    // A failure must leave the body empty, and a success must fill it.
    EXPECT_EQ(reply.body.empty(), c.expected != HttpsError::None);
    // The body may hold up to the cap, and a string grows by doubling.
    if (kIsPeakRssMeaningful) {
      // Growth is bounded by three times the cap in KiB plus 8 MiB of slack; a 16 MiB cap allows 3
      // × 16384 + 8192 = 57344 KiB.
      EXPECT_LE(peak_rss_kib() - rss_before, static_cast<long>(3 * c.max_body_bytes / 1024 + 8192));
    }
  }
}

}  // namespace
}  // namespace tovrel::net
