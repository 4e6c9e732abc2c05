// The proxy the system's own settings name for an address, for when the
// environment names none.
#pragma once

#include <chrono>
#include <string>

namespace tovrel::net {

// The proxy for `url` (an https address whose host is `host`) as an address
// curl takes, or empty for a direct connection. Looking it up may fetch an
// automatic configuration script; each wait for it is bounded by `timeout`.
std::string system_proxy(const std::string& url, const std::string& host,
                         std::chrono::milliseconds timeout);

}  // namespace tovrel::net
