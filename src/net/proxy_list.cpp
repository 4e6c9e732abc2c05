/*
 * Turns the proxy and bypass lists that WinHTTP returns as plain text into answers. Both public
 * functions cut their list with split. https_proxy_in_list picks one entry and makes it a curl
 * address through proxy_address. is_bypassed tests the host for loopback, then against "<local>"
 * and each glob pattern in turn. No state is kept between calls.
 */
#include "net/proxy_list.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::net {
namespace {

std::vector<std::string_view> split(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < list.size()) {
    // Clamping npos to the size makes start jump past the end and stop the loop. Runs of
    // separators give empty pieces, which are skipped: "a;;b" yields "a" and "b".
    const std::size_t end = std::min(list.find_first_of(separators, start), list.size());
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// `pattern` against all of `text`, '*' matching any run, case ignored.
bool glob_match(std::string_view pattern, std::string_view text) {
  // star holds the last '*' seen and resume the text position it was last tried at. On a mismatch
  // the star takes one more character and matching restarts after it. For "*.lan" against
  // "pc.lan", '.' fails on 'p' and on 'c', then matches once the star has taken "pc".
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view without_brackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

bool is_loopback(std::string_view host) {
  host = without_brackets(host);
  if (equal_ignoring_case(host, "localhost") || host == "::1") return true;
  // 127.0.0.0/8, in the dotted form a URL gives it.
  if (host.substr(0, 4) != "127.") return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return c == '.' || std::isdigit(static_cast<unsigned char>(c));
  });
}

// "server[:port]" or "scheme://server[:port]" as an address curl takes.
std::string proxy_address(std::string_view server, std::string_view default_scheme) {
  std::string address;
  const std::size_t scheme_end = server.find("://");
  if (scheme_end == std::string_view::npos) {
    address = std::string(default_scheme) + "://";
  } else {
    address = std::string(server.substr(0, scheme_end + 3));
    server.remove_prefix(scheme_end + 3);
  }
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  // Nothing left after the scheme and trailing slashes means no server, so the result is empty, as
  // for naming no proxy.
  if (server.empty()) return {};
  address += server;
  // A port is what follows the last ':' outside an IPv6 address's brackets;
  // an IPv6 address without brackets cannot be told from its port.
  const std::size_t colon = server.rfind(':');
  const std::size_t bracket = server.rfind(']');
  // More than one ':' without brackets is a bare IPv6 address such as "fe80::1", which is refused.
  if (bracket == std::string_view::npos && colon != server.find(':')) return {};
  const bool has_port =
      colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  if (!has_port) address += default_scheme == "socks4" ? ":1080" : ":80";
  return address;
}

}  // namespace

std::string https_proxy_in_list(std::string_view list) {
  std::string_view for_https, for_all, socks;
  for (const std::string_view entry : split(list, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (for_all.empty()) for_all = entry;
      continue;
    }
    const std::string_view scheme = entry.substr(0, equals);
    const std::string_view server = entry.substr(equals + 1);
    if (equal_ignoring_case(scheme, "https") && for_https.empty()) for_https = server;
    if (equal_ignoring_case(scheme, "socks") && socks.empty()) socks = server;
  }
  if (!for_https.empty()) return proxy_address(for_https, "http");
  if (!for_all.empty()) return proxy_address(for_all, "http");
  if (!socks.empty()) return proxy_address(socks, "socks4");
  return {};
}

bool is_bypassed(std::string_view bypass_list, std::string_view host) {
  const std::vector<std::string_view> entries = split(bypass_list, ";, \t\r\n");
  // Without "<-loopback>", and so also for an empty list, a loopback host is bypassed before any
  // pattern is looked at.
  const bool keeps_loopback = std::none_of(entries.begin(), entries.end(), [](std::string_view e) {
    return equal_ignoring_case(e, "<-loopback>");
  });
  if (keeps_loopback && is_loopback(host)) return true;
  const std::string_view bare_host = without_brackets(host);
  for (std::string_view entry : entries) {
    if (equal_ignoring_case(entry, "<local>")) {
      // A colon counts like a dot here, so an IPv6 address is never local.
      if (bare_host.find_first_of(".:") == std::string_view::npos) return true;
      continue;
    }
    const std::size_t scheme_end = entry.find("://");
    if (scheme_end != std::string_view::npos) {
      if (!equal_ignoring_case(entry.substr(0, scheme_end), "https")) continue;
      entry.remove_prefix(scheme_end + 3);
    }
    // The host is tried as given and again with brackets taken off both sides, so "[fe80::1]" in
    // the list matches the host "fe80::1".
    if (glob_match(entry, host) || glob_match(without_brackets(entry), bare_host)) return true;
  }
  return false;
}

}  // namespace tovrel::net
