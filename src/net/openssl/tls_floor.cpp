// OpenSSL reads OPENSSL_CONF at start, and that file may lower the security
// level, the minimum protocol or the renegotiation rules of every context.
// libcurl hands each new context to a callback after configuring it and
// before the handshake; the floor is raised there.
#include "net/tls_floor.h"

#include <openssl/ssl.h>

namespace tovrel::net {
namespace {

// Level 2: 112 bits of security, so no RSA or DH below 2048 bits and no
// SHA-1 in certificate or handshake signatures.
constexpr int kMinimumSecurityLevel = 2;

CURLcode raise_floor(CURL*, void* ssl_context, void*) {
  auto* const context = static_cast<SSL_CTX*>(ssl_context);
  if (SSL_CTX_get_security_level(context) < kMinimumSecurityLevel) {
    SSL_CTX_set_security_level(context, kMinimumSecurityLevel);
  }
  const long minimum = SSL_CTX_get_min_proto_version(context);
  if (minimum == 0 || minimum < TLS1_2_VERSION) {
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  }
  // TLS 1.3 has no renegotiation; this refuses the server's request for one
  // in TLS 1.2, and a server that cannot renegotiate securely.
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_clear_options(context,
                        SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION | SSL_OP_LEGACY_SERVER_CONNECT);
  return CURLE_OK;
}

}  // namespace

void hold_tls_floor(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, raise_floor);
}

}  // namespace tovrel::net
