// The GET runs on one libcurl easy handle per call, driven by a multi handle
// of its own. The time-out bounds each connection's set-up through curl's
// connect time-out (name look-up, TCP, a proxy's tunnel and the TLS
// handshake), and each wait for data through a watchdog that runs from
// sending a request to the end of its reply. curl's low-speed limit is not
// used: it averages over several seconds, so it would let a stall after a
// burst of data run on well past the time-out, and it would cut a slow
// trickle whose every wait stays within it. A deadline over the whole
// request ends a trickle that keeps every wait short but never finishes.
//
// Name look-ups run on a thread of libcurl's, in the system's resolver,
// which cannot be interrupted: a name server that never answers keeps it
// busy for the resolver's own retries (10 s with one name server and the
// usual settings, 28 s with three). Ending a handle normally waits for that
// thread; the client lets it finish alone instead, so a look-up ends with
// the time-out like every other wait.
#include "net/https_client.h"

#include <curl/curl.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/system_proxy.h"
#include "net/tls_floor.h"

namespace tovrel::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMaxOffset = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
  // libcurl would write every connection's TLS secrets to the file this
  // names, which any program that can set our environment could choose.
#ifdef _WIN32
    _putenv_s("SSLKEYLOGFILE", "");
#else
    unsetenv("SSLKEYLOGFILE");
#endif
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

// State shared with the callbacks of one transfer.
struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  std::size_t max_body_bytes = 0;
  bool is_body_too_large = false;

  std::chrono::milliseconds timeout{0};
  Clock::time_point deadline{};
  bool is_past_deadline = false;
  // The watchdog is off while a connection is being set up (redirects may
  // need new ones); curl's connect time-out bounds that part.
  bool is_waiting_for_data = false;
  Clock::time_point last_data_time{};
  bool is_timed_out = false;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer.last_data_time = Clock::now();
  if (length > transfer.max_body_bytes - transfer.body.size()) {
    transfer.is_body_too_large = true;
    return 0;  // anything but `length` makes curl stop with CURLE_WRITE_ERROR
  }
  if (transfer.body.empty()) {
    // A body of a declared length is held once, not grown by doubling.
    curl_off_t declared = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > 0 && static_cast<std::size_t>(declared) <= transfer.max_body_bytes) {
      transfer.body.reserve(static_cast<std::size_t>(declared));
    }
  }
  transfer.body.append(data, length);
  return length;
}

std::size_t read_header(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->last_data_time = Clock::now();
  return size * count;
}

curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  static_cast<Transfer*>(user)->is_waiting_for_data = false;
  // Not inherited by programs we start (the browser).
#ifdef _WIN32
  return WSASocketW(address->family, address->socktype, address->protocol, nullptr, 0,
                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
#else
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
#endif
}

int before_request(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.is_waiting_for_data = true;
  transfer.last_data_time = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Runs the transfer on a multi handle of its own, so that between waits the
// watchdog can end it once no byte has come for the time-out.
CURLcode perform(CURL* curl, Transfer& transfer) {
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    curl_multi_cleanup);
  if (multi == nullptr || curl_multi_add_handle(multi.get(), curl) != CURLM_OK) {
    return CURLE_FAILED_INIT;
  }
  CURLcode result = CURLE_FAILED_INIT;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
          result = message->data.result;
        }
      }
      break;
    }
    const auto until_deadline =
        std::chrono::ceil<std::chrono::milliseconds>(transfer.deadline - Clock::now());
    if (until_deadline.count() <= 0) {
      transfer.is_past_deadline = true;
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    int wait_ms =
        static_cast<int>(std::min<std::chrono::milliseconds::rep>(until_deadline.count(), 1000));
    if (transfer.is_waiting_for_data) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          transfer.timeout - (Clock::now() - transfer.last_data_time));
      if (left.count() <= 0) {
        transfer.is_timed_out = true;
        result = CURLE_OPERATION_TIMEDOUT;
        break;
      }
      wait_ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), wait_ms));
    }
    if (curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) break;
  }
  curl_multi_remove_handle(multi.get(), curl);
  return result;
}

// Whether `url` is an https address; its host goes to `host`.
bool is_https_url(const std::string& url, std::string& host) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool is_https = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* name = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &name, 0) == CURLUE_OK) {
      is_https = std::string_view(scheme) == "https" && name[0] != '\0';
      host = name;
    }
    curl_free(scheme);
    curl_free(name);
  }
  curl_url_cleanup(parsed);
  return is_https;
}

// Tells whether a redirect led the transfer away from https: the first
// address was checked before the transfer, and curl leaves the refused one as
// the effective address.
bool has_left_https(CURL* curl) {
  char* address = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &address);
  if (address == nullptr) return false;
  const std::string scheme = std::string(address).substr(0, 8);
  return !std::equal(scheme.begin(), scheme.end(), "https://", "https://" + 8, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

HttpsError classify(CURLcode code, const Transfer& transfer, CURL* curl) {
  switch (code) {
    case CURLE_OK:
      return HttpsError::None;
    case CURLE_URL_MALFORMAT:
      return HttpsError::BadAddress;
    // Also what curl says to a reply without a status line (HTTP/0.9).
    case CURLE_UNSUPPORTED_PROTOCOL:
      return has_left_https(curl) ? HttpsError::RedirectNotHttps : HttpsError::Transfer;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpsError::Resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpsError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpsError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return HttpsError::Tls;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpsError::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpsError::BodyTooLarge;
    case CURLE_WRITE_ERROR:
      return transfer.is_body_too_large ? HttpsError::BodyTooLarge : HttpsError::Transfer;
    default:
      return HttpsError::Transfer;
  }
}

// Whether the environment names a proxy for https addresses; curl then
// takes it (and no_proxy) itself.
bool has_environment_proxy() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

HttpsReply failure(HttpsError error, std::string text) {
  HttpsReply reply;
  reply.error = error;
  reply.error_text = std::move(text);
  return reply;
}

}  // namespace

HttpsReply https_get(const std::string& url, const HttpsOptions& options) try {
  init_curl_once();
  std::string host;
  if (!is_https_url(url, host))
    return failure(HttpsError::BadAddress, "not an https address: " + url);

  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                   curl_easy_cleanup);
  CURL* const curl = handle.get();
  if (curl == nullptr) return failure(HttpsError::Transfer, "curl_easy_init failed");

  Transfer transfer;
  transfer.curl = curl;
  transfer.max_body_bytes = options.max_body_bytes;
  transfer.timeout = std::max(options.timeout, std::chrono::milliseconds{1});
  const auto deadline = std::max(options.deadline, std::chrono::milliseconds{1});
  transfer.deadline = Clock::now() + deadline;
  const long timeout_ms = static_cast<long>(transfer.timeout.count());
  char error_buffer[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.max_redirects);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  // The look-up thread of a timed-out handle is left to end by itself.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);

  // Without a proxy in the environment, the one the system's settings name
  // for this address, if any. An https address goes through an HTTP proxy
  // as a tunnel (CONNECT), so the peer's certificate is checked end to end
  // as on a direct connection.
  std::string proxy;
  if (!has_environment_proxy()) {
    proxy = system_proxy(url, host, transfer.timeout);
    if (!proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  }

  hold_tls_floor(curl);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
  // Schannel checks the chain against the Windows store, and revocation as
  // far as the issuer's lists can be reached (an unreachable list does not
  // fail the call, as in the system's browsers). With a CA file, curl checks
  // the chain against that file alone.
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  if (!options.test_ca_file.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options.test_ca_file.c_str());
  }
#else
  if (options.test_ca_file.empty()) {
    // The hashed directory loads only the certificates a chain needs; the
    // bundle file would be parsed whole at every call.
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
  } else {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options.test_ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
#endif

  // The one request header of the program's own: gzip shrinks a feed of the
  // public one's size about 3.5 times (177 KB to 50 KB), which on a slow
  // link decides whether it arrives within the 15 s deadline at all (at
  // 64 kbit/s, 7 s against 27 s). The body cap counts decoded bytes.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(
      curl, CURLOPT_MAXFILESIZE_LARGE,
      static_cast<curl_off_t>(std::min<std::size_t>(options.max_body_bytes, kMaxOffset)));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, before_request);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);

  const CURLcode code = perform(curl, transfer);

  HttpsReply reply;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.error = classify(code, transfer, curl);
  if (reply.ok()) {
    reply.body = std::move(transfer.body);
  } else if (reply.error == HttpsError::Timeout && transfer.is_past_deadline) {
    reply.error_text = "no whole reply within " + std::to_string(deadline.count()) + " ms";
  } else if (reply.error == HttpsError::Timeout && transfer.is_timed_out) {
    reply.error_text = "no data for " + std::to_string(timeout_ms) + " ms";
  } else if (reply.error == HttpsError::BodyTooLarge) {
    reply.error_text = "body larger than " + std::to_string(options.max_body_bytes) + " bytes";
  } else {
    reply.error_text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  }
  return reply;
} catch (...) {
  // Only an allocation can throw here.
  return failure(HttpsError::Transfer, "out of memory");
}

}  // namespace tovrel::net
