// What loading an HTTPS stack costs before it does anything: a program that
// links Tk and one candidate client, keeps each linked by taking one of its
// functions, and exits. scripts/perf measures each variant's time and peak
// RSS beside the one that links Tk alone.
//   https_stack_tk              Tk only
//   https_stack_openssl         + OpenSSL's libssl
//   https_stack_curl            + static libcurl on OpenSSL alone (what Linux links)
//   https_stack_curl_openssl    + Debian's shared libcurl on OpenSSL
//   https_stack_curl_gnutls     + libcurl built on GnuTLS
//   https_stack_httplib         + cpp-httplib's library (on OpenSSL)
#include <tcl.h>
#include <tk.h>

#if defined(TOVREL_STACK_OPENSSL)
#include <openssl/ssl.h>
#elif defined(TOVREL_STACK_CURL)
extern "C" char* curl_version();  // the same in both builds of libcurl
#elif defined(TOVREL_STACK_HTTPLIB)
#include <string>
namespace httplib::detail {
std::string encode_url(const std::string& text);  // exported by Debian's build
}
#endif

int main() {
  // Taken through a volatile pointer, so that the linker keeps the library.
  void* volatile kept = reinterpret_cast<void*>(&Tk_Init);
#if defined(TOVREL_STACK_OPENSSL)
  kept = reinterpret_cast<void*>(&TLS_client_method);
#elif defined(TOVREL_STACK_CURL)
  kept = reinterpret_cast<void*>(&curl_version);
#elif defined(TOVREL_STACK_HTTPLIB)
  kept = reinterpret_cast<void*>(&httplib::detail::encode_url);
#endif
  return kept == nullptr ? 1 : 0;
}
