// The server makes its certificates in memory with OpenSSL, serves each
// connection on its own thread with blocking I/O, and picks the certificate
// and the answer by the SNI host name during the handshake. Stopping sets a
// flag, wakes every wait and shuts every socket down, so no connection can
// keep the destructor waiting.
#include "support/https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

namespace tovrel::testing {
namespace {

// Every name the leaf certificate is valid for. curl does not accept a
// wildcard directly under a single-label name, so "*.localhost" is listed
// but each name a test may use is listed as well.
constexpr const char* kCertificateNames[] = {
    "localhost",          "*.localhost",       "call1.localhost",   "call2.localhost",
    "call3.localhost",    "call4.localhost",   "call5.localhost",   "status.localhost",
    "redirect.localhost", "loop.localhost",    "target.localhost",  "slow.localhost",
    "silent.localhost",   "endless.localhost", "big.localhost",     "broken.localhost",
    "unknown.localhost",  "wrong.localhost",   "expired.localhost", "tls.localhost",
    "feed.localhost",     "other.localhost",   "first.localhost",   "second.localhost",
    "third.localhost",    "maker.localhost",   "update.localhost",  "plain.localhost",
};
// The only name on the certificate that WrongHostCert switches to, so a client that asked for any
// name of kCertificateNames finds no match.
constexpr const char* kOtherHostName = "other.example.test";

// Takes its argument by value and lowers it byte by byte; each char goes to std::tolower as
// unsigned char, because a negative char there is undefined behaviour. Reply keys, logged names
// and counted names all go through it, so host names compare without regard to case.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Adds the oldest error in this thread's OpenSSL queue to the message and throws, so callers need
// no path after it.
[[noreturn]] void fail(const std::string& what) {
  char detail[256] = {};
  ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
  throw std::runtime_error("HttpsTestServer: " + what + ": " + detail);
}

// A P-256 key; the caller owns it. In this file every CA key comes from here, so every certificate
// is signed with ECDSA.
EVP_PKEY* make_key() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (key == nullptr) fail("key generation");
  return key;
}

// Used only for the leaf key of ServerTls::Rsa1024.
EVP_PKEY* make_rsa_key(std::size_t bits) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", bits);
  if (key == nullptr) fail("key generation");
  return key;
}

// The context names both issuer and subject, so "hash" and "keyid" can be computed from them.
// "keyid" reads the issuer's subject key identifier, which is why the CA gets one too.
// X509_add_ext keeps its own copy, so the extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) fail("extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Whether both ECDSA values of `cert`'s signature take the curve's full 32
// bytes. Wine's chain check (CertGetCertificateChain) finds a signature with
// a shorter value, about one in 128, not valid, and so fails every read from
// that server.
bool has_full_width_signature(const X509* cert) {
  // The signature is DER holding the two integers r and s. BN_num_bytes counts without leading
  // zero bytes, so a value whose top byte is zero counts 31 or fewer.
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  const unsigned char* data = signature->data;
  ECDSA_SIG* values = d2i_ECDSA_SIG(nullptr, &data, signature->length);
  if (values == nullptr) fail("d2i_ECDSA_SIG");
  const bool is_full =
      BN_num_bytes(ECDSA_SIG_get0_r(values)) == 32 && BN_num_bytes(ECDSA_SIG_get0_s(values)) == 32;
  ECDSA_SIG_free(values);
  return is_full;
}

// make_certificates fills this by position, so the field order matters there. The defaults make a
// certificate valid from an hour ago for seven days.
struct CertificateRequest {
  std::string common_name;
  std::vector<std::string> names;  // DNS names; empty for the CA
  long not_before_seconds = -3600;
  long not_after_seconds = 7L * 24 * 3600;
  long serial = 1;
  const EVP_MD* digest = EVP_sha256();
};

// Returns a certificate for `key` signed by `issuer_key`; self-signed CA when
// `issuer` is null.
X509* make_certificate(const CertificateRequest& request, EVP_PKEY* key, X509* issuer,
                       EVP_PKEY* issuer_key) {
  // Version 2 is X.509 v3, which the extensions below need. On an early failure the half-built
  // certificate is not freed.
  X509* cert = X509_new();
  if (cert == nullptr) fail("X509_new");
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), request.serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), request.not_before_seconds);
  X509_gmtime_adj(X509_getm_notAfter(cert), request.not_after_seconds);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Tovrel tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(request.common_name.c_str()),
                             -1, -1, 0);
  // A self-signed CA takes its own subject as issuer name and signs with its own key; a leaf takes
  // the CA's subject and the CA's key.
  const bool is_ca = issuer == nullptr;
  X509_set_issuer_name(cert, is_ca ? name : X509_get_subject_name(issuer));
  X509* signer = is_ca ? cert : issuer;
  if (is_ca) {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    std::string names;
    for (const auto& dns : request.names) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    names += ",IP:127.0.0.1";
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
    add_extension(cert, signer, NID_authority_key_identifier, "keyid");
    add_extension(cert, signer, NID_subject_alt_name, names);
  }
  // ECDSA signing is randomized, so signing again gives new values.
  do {
    if (X509_sign(cert, is_ca ? key : issuer_key, request.digest) == 0) fail("X509_sign");
  } while (!has_full_width_signature(cert));
  return cert;
}

// The TLS 1.2 floor set first is the default; only Tls11 lowers it.
SSL_CTX* make_context(X509* cert, EVP_PKEY* key, ServerTls tls) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) fail("SSL_CTX_new");
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  switch (tls) {
    case ServerTls::Modern:
      break;
    case ServerTls::Rsa1024:
    case ServerTls::Sha1Signature:
      // Whatever the system's configuration says, this server serves them.
      SSL_CTX_set_security_level(context, 0);
      break;
    case ServerTls::Tls11:
      SSL_CTX_set_security_level(context, 0);
      // A TLS 1.1 server needs both bounds and ciphers of that era. A @SECLEVEL in a cipher string
      // also sets the level, so the string repeats level 0.
      SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
      SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
      SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
      break;
    case ServerTls::Renegotiates:
      // TLS 1.3 has no renegotiation, so the server is kept at TLS 1.2 to be able to ask for one.
      SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
      break;
  }
  // The context takes its own references to the certificate and key, and Impl still frees its own.
  if (SSL_CTX_use_certificate(context, cert) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1) {
    fail("certificate");
  }
  return context;
}

// Any status not listed gets a generic phrase; only the number matters to clients.
const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The state of one connection, reachable from the SNI callback.
struct Connection {
  bool has_hello = false;
  Reply reply;
};

}  // namespace

// All three leaf certificates share one key. The mutex guards is_stopping, replies, log, open_fds
// and connection_threads; the other fields are set in the constructor before the accept thread
// starts.
struct HttpsTestServer::Impl {
  ServerTls tls = ServerTls::Modern;
  EVP_PKEY* ca_key = nullptr;
  EVP_PKEY* leaf_key = nullptr;
  X509* ca_cert = nullptr;
  X509* good_cert = nullptr;
  X509* other_cert = nullptr;
  X509* expired_cert = nullptr;
  SSL_CTX* good_context = nullptr;
  SSL_CTX* other_context = nullptr;
  SSL_CTX* expired_context = nullptr;
  std::string ca_path;
  int listen_fd = -1;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable wake;
  bool is_stopping = false;
  std::map<std::string, Reply> replies;
  std::vector<std::string> log;
  std::set<int> open_fds;
  std::vector<std::thread> connection_threads;
  std::thread accept_thread;

  // Runs after stop(), because the HttpsTestServer destructor calls stop() before impl_ is
  // destroyed. OpenSSL's free functions accept null, so this also works when the constructor threw
  // midway.
  ~Impl() {
    if (listen_fd >= 0) ::close(listen_fd);
    SSL_CTX_free(good_context);
    SSL_CTX_free(other_context);
    SSL_CTX_free(expired_context);
    X509_free(ca_cert);
    X509_free(good_cert);
    X509_free(other_cert);
    X509_free(expired_cert);
    EVP_PKEY_free(ca_key);
    EVP_PKEY_free(leaf_key);
    if (!ca_path.empty()) std::remove(ca_path.c_str());
  }

  // The CA comes first because each leaf needs its certificate and key. The SNI callback is set
  // only on good_context, because every connection starts on it and is moved to another context
  // only from inside the callback.
  void make_certificates() {
    ca_key = make_key();
    leaf_key = tls == ServerTls::Rsa1024 ? make_rsa_key(1024) : make_key();
    const EVP_MD* leaf_digest = tls == ServerTls::Sha1Signature ? EVP_sha1() : EVP_sha256();
    // Serials depend on the process so that runs don't repeat them: pid 4321 gives 69136 for the
    // CA and 69137 to 69139 for the leaves.
    const long serial_base = static_cast<long>(::getpid()) * 16;
    ca_cert = make_certificate({"Tovrel test CA", {}, -3600, 30L * 24 * 3600, serial_base}, ca_key,
                               nullptr, nullptr);
    std::vector<std::string> names(std::begin(kCertificateNames), std::end(kCertificateNames));
    good_cert =
        make_certificate({"localhost", names, -3600, 7L * 24 * 3600, serial_base + 1, leaf_digest},
                         leaf_key, ca_cert, ca_key);
    other_cert = make_certificate(
        {kOtherHostName, {kOtherHostName}, -3600, 7L * 24 * 3600, serial_base + 2, leaf_digest},
        leaf_key, ca_cert, ca_key);
    // Valid from 30 days ago until one day ago, so it has always expired.
    expired_cert = make_certificate(
        {"localhost", names, -30L * 24 * 3600, -24L * 3600, serial_base + 3, leaf_digest}, leaf_key,
        ca_cert, ca_key);
    good_context = make_context(good_cert, leaf_key, tls);
    other_context = make_context(other_cert, leaf_key, tls);
    expired_context = make_context(expired_cert, leaf_key, tls);
    // What SSL_CTX_set_tlsext_servername_callback expands to, minus its C cast.
    SSL_CTX_callback_ctrl(good_context, SSL_CTRL_SET_TLSEXT_SERVERNAME_CB,
                          reinterpret_cast<void (*)()>(on_client_hello));
    SSL_CTX_set_tlsext_servername_arg(good_context, this);
  }

  // mkstemps replaces the six X's and keeps the 4-byte ".pem" suffix.
  void write_ca_file() {
    char path[] = "/tmp/tovrel-test-ca-XXXXXX.pem";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0) throw std::runtime_error("HttpsTestServer: cannot create the CA file");
    // Stored before the write so the destructor removes the file even if writing fails.
    ca_path = path;
    // After fdopen the FILE owns the descriptor, and fclose closes both.
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
      ::close(fd);
      throw std::runtime_error("HttpsTestServer: cannot open the CA file");
    }
    const bool is_written = PEM_write_X509(file, ca_cert) == 1;
    std::fclose(file);
    if (!is_written) fail("PEM_write_X509");
  }

  // Listens on loopback only. With wanted_port 0 the kernel picks a free port, and getsockname
  // reads back the port actually bound.
  void listen_on_loopback(int wanted_port) {
    listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) throw std::runtime_error("HttpsTestServer: socket");
    // A fixed port is taken again at once after a previous server's end,
    // whose connections may still linger in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(wanted_port));
    socklen_t length = sizeof address;
    if (::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd, 64) != 0 ||
        ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("HttpsTestServer: cannot listen on 127.0.0.1" +
                               (wanted_port != 0 ? ":" + std::to_string(wanted_port) : ""));
    }
    port = ntohs(address.sin_port);
  }

  // Picks this connection's reply and certificate by the SNI name, and logs
  // the name. A client that sends no name (an address) is logged as such.
  static int on_client_hello(SSL* ssl, int* alert, void* argument) {
    auto& self = *static_cast<Impl*>(argument);
    auto& connection = *static_cast<Connection*>(SSL_get_app_data(ssl));
    if (connection.has_hello) return SSL_TLSEXT_ERR_OK;
    connection.has_hello = true;
    const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    const std::string host = lower(name != nullptr ? name : "127.0.0.1");
    {
      std::lock_guard lock(self.mutex);
      self.log.push_back(host);
      const auto found = self.replies.find(host);
      connection.reply =
          found != self.replies.end() ? found->second : Reply{.mode = ReplyMode::CloseConnection};
    }
    switch (connection.reply.mode) {
      case ReplyMode::TlsFailure:
        *alert = SSL_AD_HANDSHAKE_FAILURE;
        // A fatal alert ends the handshake before any certificate is sent.
        return SSL_TLSEXT_ERR_ALERT_FATAL;
      case ReplyMode::WrongHostCert:
        // The callback runs before the server picks its certificate, so changing the context here
        // changes the certificate the client receives.
        SSL_set_SSL_CTX(ssl, self.other_context);
        break;
      case ReplyMode::ExpiredCert:
        SSL_set_SSL_CTX(ssl, self.expired_context);
        break;
      default:
        break;
    }
    return SSL_TLSEXT_ERR_OK;
  }

  bool is_stopped() const {
    std::lock_guard lock(mutex);
    return is_stopping;
  }

  // Waits `duration` unless the server stops first; returns false if it did.
  bool pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, duration, [this] { return is_stopping; });
  }

  // The 100 ms poll lets the loop see the stop flag; stop() also shuts the listening socket down
  // to end the poll early.
  void accept_connections() {
    while (!is_stopped()) {
      pollfd ready{listen_fd, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // is_stopping is checked again under the lock, so no connection thread is added once stop()
      // has set the flag.
      std::lock_guard lock(mutex);
      if (is_stopping) {
        ::close(fd);
        break;
      }
      open_fds.insert(fd);
      connection_threads.emplace_back([this, fd] { serve(fd); });
    }
  }

  // The SIGPIPE block applies to this thread only, and each connection thread sets it for itself.
  void serve(int fd) {
    // A client that leaves mid-reply must not kill the test with SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    Connection connection;
    SSL* ssl = SSL_new(good_context);
    if (ssl != nullptr) {
      SSL_set_fd(ssl, fd);
      SSL_set_app_data(ssl, &connection);
      if (SSL_accept(ssl) == 1 && read_request(ssl) &&
          (tls != ServerTls::Renegotiates || renegotiate(ssl, fd))) {
        answer(ssl, fd, connection.reply);
      }
      SSL_free(ssl);
    }
    // The OpenSSL error queue is kept per thread, and a failed handshake leaves errors in it.
    ERR_clear_error();
    {
      // The descriptor leaves open_fds before it is closed, so stop() never shuts down a number
      // that the system has already given to another socket.
      std::lock_guard lock(mutex);
      open_fds.erase(fd);
    }
    ::close(fd);
  }

  // Asks the client for a new handshake and gives it 1 s to make it; returns
  // whether it did. A client that refuses sends an alert, which ends the
  // connection at once.
  static bool renegotiate(SSL* ssl, int fd) {
    // SSL_renegotiate only schedules the request; SSL_do_handshake sends it.
    if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1) return false;
    // The client's handshake is taken in by a read, which then waits for
    // data that never comes: the receive time-out ends that wait.
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte = 0;
    SSL_peek(ssl, &byte, 1);
    ERR_clear_error();
    limit = {0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // True only when the new handshake is no longer pending and no close_notify arrived. A client
    // that ignores the request leaves it pending for the whole second, so this returns false.
    return SSL_renegotiate_pending(ssl) == 0 &&
           (SSL_get_shutdown(ssl) & SSL_RECEIVED_SHUTDOWN) == 0;
  }

  // Reads only until the blank line that ends the headers, or until 64 KiB have arrived without
  // one; any body is left unread. End of stream or an error returns false.
  static bool read_request(SSL* ssl) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const int count = SSL_read(ssl, buffer, sizeof buffer);
      if (count <= 0) return false;
      request.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  static bool write_all(SSL* ssl, const char* data, std::size_t length) {
    while (length > 0) {
      // SSL_write takes an int length, so the data goes in pieces of at most 64 KiB. Without
      // partial-write mode, a blocking SSL_write sends the whole piece or fails.
      const int chunk = static_cast<int>(std::min<std::size_t>(length, 65536));
      if (SSL_write(ssl, data, chunk) <= 0) return false;
      data += chunk;
      length -= static_cast<std::size_t>(chunk);
    }
    return true;
  }

  // Compares the lowered header names with name, so name must already be lowercase.
  static bool has_header(const Reply& reply, const std::string& name) {
    return std::any_of(reply.headers.begin(), reply.headers.end(),
                       [&](const auto& header) { return lower(header.first) == name; });
  }

  // A Content-Length among the test's own headers replaces length_header. Status 404 with body
  // "abc" and no type gives "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection:
  // close\r\n\r\n".
  static std::string head(const Reply& reply, const std::string& length_header) {
    std::string text =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
    if (!reply.content_type.empty()) text += "Content-Type: " + reply.content_type + "\r\n";
    if (!has_header(reply, "content-length")) text += length_header;
    text += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
    return text + "\r\n";
  }

  void answer(SSL* ssl, int fd, const Reply& reply) {
    const std::string length_header =
        "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    switch (reply.mode) {
      case ReplyMode::CloseConnection:
        break;
      case ReplyMode::Silence:
        // Holds the connection open and silent until stop(); it returns without close_gently, and
        // serve then closes the socket.
        pause(std::chrono::hours(24));
        return;
      case ReplyMode::EndlessBody: {
        // Chunked, so that no length warns the client, unless the test
        // declares one in its extra headers.
        const bool is_chunked = !has_header(reply, "content-length");
        const std::string text = head(reply, "Transfer-Encoding: chunked\r\n");
        if (!write_all(ssl, text.data(), text.size())) return;
        const std::string block(16384, 'x');
        // 4000 is 16384 in hex, the block's length. With a declared length, the raw blocks run
        // past it.
        const std::string chunk = "4000\r\n" + block + "\r\n";
        const std::string& piece = is_chunked ? chunk : block;
        while (!is_stopped() && write_all(ssl, piece.data(), piece.size())) {
        }
        return;
      }
      case ReplyMode::SlowBody: {
        const std::string text = head(reply, length_header);
        if (!write_all(ssl, text.data(), text.size())) return;
        for (const char byte : reply.body) {
          // Waits reply.delay before every byte, so a 10-byte body with a 100 ms delay takes about
          // a second after the head.
          if (!pause(reply.delay) || !write_all(ssl, &byte, 1)) return;
        }
        break;
      }
      default: {
        // The delay comes before the whole reply, head included.
        if (reply.delay.count() > 0 && !pause(reply.delay)) return;
        const std::string text = head(reply, length_header) + reply.body;
        if (!write_all(ssl, text.data(), text.size())) return;
        break;
      }
    }
    close_gently(ssl, fd);
  }

  // Says goodbye and waits for the client to close first, so that unread
  // bytes of its own never make the kernel reset the connection.
  void close_gently(SSL* ssl, int fd) {
    SSL_shutdown(ssl);
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (int round = 0; round < 40 && !is_stopped(); ++round) {
      pollfd ready{fd, POLLIN, 0};
      const int count = ::poll(&ready, 1, 50);
      if (count < 0) return;
      if (count > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
  }

  // The order matters. First the flag is set and every pause is woken. Then the accept thread is
  // joined, so connection_threads can no longer grow. Only then are the open sockets shut down,
  // which ends their blocking reads and writes, and the connection threads are joined.
  void stop() {
    {
      std::lock_guard lock(mutex);
      is_stopping = true;
    }
    wake.notify_all();
    ::shutdown(listen_fd, SHUT_RDWR);  // wakes the accept loop's poll at once
    if (accept_thread.joinable()) accept_thread.join();
    {
      std::lock_guard lock(mutex);
      for (const int fd : open_fds) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& thread : connection_threads) thread.join();
  }
};

// The steps depend on each other: certificates, then the CA file that holds the CA certificate,
// then the listening socket, and last the thread that accepts on it. The thread holds a raw Impl
// pointer, and stop() joins it before Impl is freed.
HttpsTestServer::HttpsTestServer(int port, ServerTls tls) : impl_(std::make_unique<Impl>()) {
  if (port < 0 || port > 65535) throw std::invalid_argument("HttpsTestServer: port out of range");
  impl_->tls = tls;
  impl_->make_certificates();
  impl_->write_ca_file();
  impl_->listen_on_loopback(port);
  impl_->accept_thread = std::thread([impl = impl_.get()] { impl->accept_connections(); });
}

HttpsTestServer::~HttpsTestServer() { impl_->stop(); }

// The port actually bound, which differs from the one asked for when that was 0.
int HttpsTestServer::port() const { return impl_->port; }

std::string HttpsTestServer::ca_file() const { return impl_->ca_path; }

// Takes effect for connections whose handshake reaches the SNI callback after this call.
void HttpsTestServer::set_reply(const std::string& host, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->replies[lower(host)] = std::move(reply);
}

std::vector<std::string> HttpsTestServer::request_log() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

// The log gains one entry per connection that reaches the SNI callback, so this counts connections
// to the host, not HTTP requests.
int HttpsTestServer::request_count(const std::string& host) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(std::count(impl_->log.begin(), impl_->log.end(), lower(host)));
}

void HttpsTestServer::clear_log() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
}

}  // namespace tovrel::testing
