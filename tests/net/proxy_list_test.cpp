// The Windows proxy settings' lists as the client reads them: which proxy a
// list names for https, and which hosts skip it.
#include "net/proxy_list.h"

#include <gtest/gtest.h>

namespace tovrel::net {
namespace {

TEST(ProxyList, NamesTheProxyForHttps) {
  struct Case {
    const char* list;
    const char* proxy;
  };
  constexpr Case cases[] = {
      {"", ""},
      {"proxy.example:8080", "http://proxy.example:8080"},
      {"proxy.example", "http://proxy.example:80"},  // curl's own default would be 1080
      {"  10.0.0.1:3128 ; ", "http://10.0.0.1:3128"},
      {"http=a.example:1;https=b.example:2", "http://b.example:2"},
      {"https=b.example:2 all.example:3", "http://b.example:2"},  // scoped beats unscoped
      {"all.example:3;https=b.example:2", "http://b.example:2"},
      {"http=a.example:1;ftp=f.example:21", ""},  // nothing for https
      {"http=a.example:1;socks=s.example:1081", "socks4://s.example:1081"},
      {"socks=s.example", "socks4://s.example:1080"},
      {"first.example:1;second.example:2", "http://first.example:1"},  // the rest are fallbacks
      {"HTTPS=b.example:2", "http://b.example:2"},
      {"https=http://b.example:2/", "http://b.example:2"},
      {"[::1]:8080", "http://[::1]:8080"},
      {"[fe80::1]", "http://[fe80::1]:80"},
      {"fe80::1", ""},  // no telling the address from a port
  };
  for (const auto& c : cases) {
    EXPECT_EQ(https_proxy_in_list(c.list), c.proxy) << '"' << c.list << '"';
  }
}

TEST(ProxyList, BypassesListedHostsAndTheMachineItself) {
  struct Case {
    const char* bypass;
    const char* host;
    bool is_bypassed;
  };
  constexpr Case cases[] = {
      {"", "gold.example", false},
      {"", "localhost", true},
      {"", "LocalHost", true},
      {"", "127.0.0.1", true},
      {"", "127.12.0.9", true},
      {"", "[::1]", true},
      {"", "127.example", false},
      {"", "call5.localhost", false},  // only the machine's own names, as Windows has them
      {"<-loopback>", "127.0.0.1", false},
      {"<local>", "intranet", true},
      {"<local>", "gold.example", false},
      {"<local>", "[fe80::1]", false},
      {"*.example", "gold.example", true},
      {"*.example", "example", false},
      {"*.EXAMPLE", "Gold.Example", true},
      {"a.test;*.example;b.test", "gold.example", true},
      {"a.test, b.test  gold.example", "gold.example", true},
      {"gold.example", "old.example", false},
      {"10.*", "10.1.2.3", true},
      {"10.*", "110.1.2.3", false},
      {"*gold*", "my-gold-server.example", true},
      {"https://gold.example", "gold.example", true},
      {"http://gold.example", "gold.example", false},  // holds for plain http only
      {"[fe80::1]", "[fe80::1]", true},
      {"fe80::1", "[fe80::1]", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_bypassed(c.bypass, c.host), c.is_bypassed)
        << '"' << c.bypass << "\" for " << c.host;
  }
}

}  // namespace
}  // namespace tovrel::net
