// A thin HTTPS GET over libcurl: a status and a body, or the reason there is
// none. Knows nothing of prices, documents or widgets.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tovrel::net {

enum class HttpsError {
  None,
  BadAddress,  // not an https:// URL, or malformed
  Resolve,     // host name could not be resolved
  Connect,     // connection refused or unreachable
  Timeout,     // connecting or a wait for data took longer than the time-out, or the
               // whole request longer than its deadline
  Tls,         // handshake or certificate verification failed
  TooManyRedirects,
  RedirectNotHttps,  // a redirect led to another scheme
  BodyTooLarge,      // the body passed HttpsOptions::max_body_bytes
  Transfer,          // the transfer broke or could not be decoded
};

struct HttpsOptions {
  // Applied to connecting, and again to each wait for data.
  std::chrono::milliseconds timeout{5000};
  // Bounds the whole request, redirects included, however the peer paces
  // its bytes.
  std::chrono::milliseconds deadline{15000};
  long max_redirects = 10;
  std::size_t max_body_bytes = std::size_t{16} << 20;
  // Test-only: trust this PEM CA file instead of the system's store.
  std::string test_ca_file;
};

struct HttpsReply {
  HttpsError error = HttpsError::None;
  long status = 0;         // HTTP status of the last response, when one came
  std::string body;        // empty on error
  std::string error_text;  // one line, for diagnostics
  bool ok() const { return error == HttpsError::None; }
};

// Returns the reply to a GET of `url`; follows redirects (HTTPS only),
// verifies the peer against the system's certificates over TLS 1.2 or newer
// at the program's own floor (tls_floor.h). Of request headers of its own,
// sends only Accept-Encoding (gzip, deflate). Never throws.
HttpsReply https_get(const std::string& url, const HttpsOptions& options = {});

}  // namespace tovrel::net
