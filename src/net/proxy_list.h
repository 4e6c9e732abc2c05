// The proxy and bypass lists of the Windows proxy settings, as WinHTTP hands
// them over: which proxy a list names for an https address, and whether a
// host is to be reached directly. Plain text in, plain text out, so that the
// rules hold on every platform's tests.
#pragma once

#include <string>
#include <string_view>

namespace tovrel::net {

// The proxy that `list` names for https addresses, as an address curl takes
// ("http://host:80"), or empty when it names none. Entries are separated by
// ';' or white space and are "server[:port]" for every scheme or
// "scheme=server[:port]" for one: the "https=" entry wins over one for every
// scheme, a "socks=" one is taken when neither is there, and of several of
// a kind the first counts (the rest are fallbacks). Entries for other
// schemes are ignored; a server without a port is on port 80.
std::string https_proxy_in_list(std::string_view list);

// Whether `host` (a name or an address, as in a URL; IPv6 in brackets or
// not) is reached without the proxy under `bypass_list`: entries separated
// by ';', ',' or white space, each a host pattern where '*' stands for any
// run of characters, matched without regard to case, an optional
// "scheme://" before it naming the scheme it holds for; "<local>" stands for
// every name without a dot. The machine itself (localhost, 127.0.0.0/8,
// ::1) is always reached directly unless the list holds "<-loopback>".
bool is_bypassed(std::string_view bypass_list, std::string_view host);

}  // namespace tovrel::net
