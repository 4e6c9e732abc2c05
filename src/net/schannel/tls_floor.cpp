// Schannel takes nothing from the program's environment: the key sizes and
// signature algorithms it accepts are the system's policy, set by whoever
// administers the machine. The protocol version is the part the program
// sets itself.
#include "net/tls_floor.h"

namespace tovrel::net {

void hold_tls_floor(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
}

}  // namespace tovrel::net
