// Where the system's proxy settings are the environment (https_proxy,
// all_proxy, no_proxy), curl reads them itself: there is nothing more to ask.
#include "net/system_proxy.h"

namespace tovrel::net {

std::string system_proxy(const std::string&, const std::string&, std::chrono::milliseconds) {
  return {};
}

}  // namespace tovrel::net
