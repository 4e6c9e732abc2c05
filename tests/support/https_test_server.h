// A real HTTPS server on 127.0.0.1 for the tests, with its own test CA. Each
// host name (call1.localhost ... call5.localhost, status.localhost, ...) can
// be told how to answer, and the server logs which hosts were asked, in
// order. Runs on its own thread until destroyed.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovrel::testing {

enum class ReplyMode {
  Normal,           // status + body, then close
  CloseConnection,  // complete the TLS handshake, read the request, close without answering
  TlsFailure,       // abort the handshake
  Silence,          // complete the handshake, read the request, never answer (until the
                    // server stops)
  EndlessBody,      // headers, then body bytes forever (until the client leaves); chunked,
                    // or raw when `headers` declares a Content-Length
  SlowBody,         // headers, then one byte every `delay`
  WrongHostCert,    // present a valid certificate (same CA) for another host name
  ExpiredCert,      // present an expired certificate (same CA) for this host
};

struct Reply {
  ReplyMode mode = ReplyMode::Normal;
  int status = 200;
  std::string body{};
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers{};  // extra, e.g. Location
  std::chrono::milliseconds delay{0};  // SlowBody: pause between bytes; Normal: before answering
};

// How the whole server does TLS: soundly, or below the floor a client
// should hold.
enum class ServerTls {
  Modern,         // TLS 1.2 and 1.3, an ECDSA P-256 key, certificates signed with SHA-256
  Rsa1024,        // the leaf's key is RSA of 1024 bits
  Sha1Signature,  // the leaf is signed with SHA-1
  Tls11,          // TLS 1.0 and 1.1 only
  Renegotiates,   // TLS 1.2 only; after the request it asks the client to renegotiate,
                  // and answers only once that has happened (within 1 s)
};

class HttpsTestServer {
 public:
  // Makes a test CA and leaf certificates, listens on 127.0.0.1 on `port`, or
  // on a free port when it is 0; throws when the port cannot be had. A
  // server on the Windows tests' host offers ServerTls::Modern alone.
  // The leaf is valid for localhost, 127.0.0.1, call1..5, status, redirect, loop,
  // target, slow, silent, endless, big, broken, unknown, wrong, expired, tls, feed,
  // other, first, second, third, maker, update and plain (each ".localhost").
  // curl takes no wildcard directly under "localhost", so only these names verify.
  explicit HttpsTestServer(int port = 0, ServerTls tls = ServerTls::Modern);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const;
  // "localhost:PORT": the price domain under which callN.localhost:PORT lives.
  std::string domain() const;
  // "https://HOST:PORT/PATH"
  std::string url(const std::string& host, const std::string& path = "/") const;
  // Path of the test CA's PEM file, for HttpsOptions::test_ca_file.
  std::string ca_file() const;

  // How `host` (without port, e.g. "call5.localhost") answers from now on.
  // A host never set answers with ReplyMode::CloseConnection.
  void set_reply(const std::string& host, Reply reply);

  // All five mirrors (call1..5.localhost) answer `feed_body`, and
  // status.localhost answers `status_body`, each with status 200.
  void serve_feed_and_status(const std::string& feed_body, const std::string& status_body);

  // Hosts of the requests received (SNI name), in order of arrival.
  std::vector<std::string> request_log() const;
  int request_count(const std::string& host) const;
  void clear_log();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A feed document shaped like the public one: `current` holds the given
// instruments, each with `p` set to the given JSON value text (e.g. "\"1,234\""
// or "1234"), plus other members and unrelated instruments.
std::string feed_document(const std::map<std::string, std::string>& p_json_values);

// A good feed document with these `p` strings: retail_sekee "1,100,000,000",
// retail_sekeb "1,050,000,000", retail_nim "600,000,000", retail_rob
// "350,000,000", retail_gerami "180,000,000", tgju_gold_irg18 "112700000"
// (ungrouped, as the public feed has it), price_dollar_rl "1,000,000",
// ons "2,650.45".
std::string good_feed_document();
// The `p` values of good_feed_document(), as JSON texts by instrument.
std::map<std::string, std::string> good_quotes();
// The good feed document with the `p` values of `changes` put in (or added).
std::string feed_with(const std::map<std::string, std::string>& changes);

}  // namespace tovrel::testing
