// The least a TLS connection must offer before the client trusts it, held by
// the program itself rather than left to the TLS library's configuration.
// One file per TLS library beside this header keeps it; the build picks it.
#pragma once

#include <curl/curl.h>

namespace tovrel::net {

// Sets `curl` up so that its connections take TLS 1.2 or newer, refuse keys
// and signatures weaker than 112 bits of security (RSA below 2048 bits,
// SHA-1), and refuse a renegotiation the server starts, whatever the TLS
// library's own configuration allows.
void hold_tls_floor(CURL* curl);

}  // namespace tovrel::net
