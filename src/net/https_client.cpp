// The GET runs on one libcurl easy handle per call. Besides curl's own
// connect time-out and low-speed limit, a watchdog in the progress callback
// ends a transfer once no byte has come for the time-out after the request
// went out, so that a stall right after a burst of data is not hidden by
// curl's averaged speed.
#include "net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tovrel::net {
namespace {

using Clock = std::chrono::steady_clock;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared with the callbacks of one transfer.
struct Transfer {
  std::string body;
  std::size_t max_body_bytes = 0;
  bool is_body_too_large = false;

  std::chrono::milliseconds timeout{0};
  // The watchdog runs between sending a request and the end of its reply;
  // connecting is bounded by curl's connect time-out instead.
  bool is_waiting_for_data = false;
  Clock::time_point last_data_time{};
  bool is_timed_out = false;
  bool is_redirect = false;  // the reply being read has a 3xx status
  bool has_location = false;
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer.last_data_time = Clock::now();
  if (length > transfer.max_body_bytes - transfer.body.size()) {
    transfer.is_body_too_large = true;
    return 0;  // anything but `length` makes curl stop with CURLE_WRITE_ERROR
  }
  transfer.body.append(data, length);
  return length;
}

std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  transfer.last_data_time = Clock::now();
  if (starts_with_ignoring_case(line, "HTTP/")) {
    const std::size_t blank = line.find(' ');
    transfer.is_redirect = blank != std::string_view::npos && blank + 1 < line.size() &&
                           line[blank + 1] == '3';
    transfer.has_location = false;
  } else if (starts_with_ignoring_case(line, "location:")) {
    transfer.has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    // A redirect's headers are complete: the next wait is a new connection,
    // which the connect time-out bounds, not the watchdog.
    if (transfer.is_redirect && transfer.has_location) transfer.is_waiting_for_data = false;
  }
  return length;
}

int before_request(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.is_waiting_for_data = true;
  transfer.last_data_time = Clock::now();
  return CURL_PREREQFUNC_OK;
}

int check_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.is_waiting_for_data && Clock::now() - transfer.last_data_time > transfer.timeout) {
    transfer.is_timed_out = true;
    return 1;  // makes curl stop with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

bool is_https_url(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool is_https = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      is_https = std::string_view(scheme) == "https" && host[0] != '\0';
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return is_https;
}

HttpsError classify(CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_OK:
      return HttpsError::None;
    case CURLE_URL_MALFORMAT:
      return HttpsError::BadAddress;
    // The first address was checked to be https before the transfer, so a
    // scheme that curl refuses can only have come from a redirect.
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpsError::RedirectNotHttps;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpsError::Resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpsError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpsError::Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
      return transfer.is_timed_out ? HttpsError::Timeout : HttpsError::Transfer;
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

HttpsReply failure(HttpsError error, std::string text) {
  HttpsReply reply;
  reply.error = error;
  reply.error_text = std::move(text);
  return reply;
}

}  // namespace

HttpsReply https_get(const std::string& url, const HttpsOptions& options) try {
  init_curl_once();
  if (!is_https_url(url)) return failure(HttpsError::BadAddress, "not an https address: " + url);

  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                  curl_easy_cleanup);
  CURL* const curl = handle.get();
  if (curl == nullptr) return failure(HttpsError::Transfer, "curl_easy_init failed");

  Transfer transfer;
  transfer.max_body_bytes = options.max_body_bytes;
  transfer.timeout = std::max(options.timeout, std::chrono::milliseconds{1});
  const long timeout_ms = static_cast<long>(transfer.timeout.count());
  const long timeout_seconds = std::max(1L, (timeout_ms + 999) / 1000);
  char error_buffer[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.max_redirects);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);

  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout_seconds);

  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.test_ca_file.empty()) {
    // The hashed directory loads only the certificates a chain needs; the
    // bundle file would be parsed whole at every call.
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
  } else {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options.test_ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }

  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::size_t>(
                                                        options.max_body_bytes, CURL_OFF_T_MAX)));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, before_request);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);

  HttpsReply reply;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.error = classify(code, transfer);
  if (reply.ok()) {
    reply.body = std::move(transfer.body);
  } else if (reply.error == HttpsError::Timeout && transfer.is_timed_out) {
    reply.error_text = "no data for " + std::to_string(timeout_ms) + " ms";
  } else if (reply.error == HttpsError::BodyTooLarge) {
    reply.error_text =
        "body larger than " + std::to_string(options.max_body_bytes) + " bytes";
  } else {
    reply.error_text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  }
  return reply;
} catch (...) {
  // Only an allocation can throw here.
  return failure(HttpsError::Transfer, "out of memory");
}

}  // namespace tovrel::net
