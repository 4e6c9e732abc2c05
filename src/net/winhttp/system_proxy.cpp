// The user's proxy settings as Windows keeps them (Settings > Network >
// Proxy, and what proxy and VPN tools write there), read through WinHTTP as
// the system's browsers read them: an automatic configuration script first,
// found by detection or at the address given, and when there is none or it
// cannot be had, the proxy server set by hand with its bypass list.
#include "net/system_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "net/proxy_list.h"

namespace tovrel::net {
namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string narrow(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(std::max(length, 1)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  result.resize(result.size() - 1);  // the terminating zero
  return result;
}

// Takes a string WinHTTP allocated and frees it.
std::string take(LPWSTR text) {
  std::string result = narrow(text);
  if (text != nullptr) GlobalFree(text);
  return result;
}

struct Settings {
  bool detects = false;
  std::string script_url;
  std::string proxy;
  std::string bypass;
};

Settings read_settings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return {};
  Settings settings;
  settings.detects = config.fAutoDetect != FALSE;
  settings.script_url = take(config.lpszAutoConfigUrl);
  settings.proxy = take(config.lpszProxy);
  settings.bypass = take(config.lpszProxyBypass);
  return settings;
}

enum class ScriptAnswer { None, Direct, Proxy };

// Runs the configuration script for `url`. None when no script was found or
// it could not be fetched or run.
ScriptAnswer ask_script(const Settings& settings, const std::string& url, const std::string& host,
                        std::chrono::milliseconds timeout, std::string& proxy) {
  const HINTERNET session = WinHttpOpen(L"Tovrel", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return ScriptAnswer::None;
  const int wait = static_cast<int>(std::min<long long>(timeout.count(), 60000));
  WinHttpSetTimeouts(session, wait, wait, wait, wait);

  const std::wstring script_url = widen(settings.script_url);
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (settings.detects) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!script_url.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script_url.c_str();
  }
  options.fAutoLogonIfChallenged = TRUE;

  WINHTTP_PROXY_INFO info{};
  const std::wstring wide_url = widen(url);
  ScriptAnswer answer = ScriptAnswer::None;
  if (WinHttpGetProxyForUrl(session, wide_url.c_str(), &options, &info)) {
    const std::string list = take(info.lpszProxy);
    const std::string bypass = take(info.lpszProxyBypass);
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !is_bypassed(bypass, host)
                ? https_proxy_in_list(list)
                : std::string();
    answer = proxy.empty() ? ScriptAnswer::Direct : ScriptAnswer::Proxy;
  }
  WinHttpCloseHandle(session);
  return answer;
}

}  // namespace

std::string system_proxy(const std::string& url, const std::string& host,
                         std::chrono::milliseconds timeout) {
  const Settings settings = read_settings();
  // The machine itself is never behind the proxy, whatever a script says.
  if (is_bypassed("", host) && settings.bypass.find("<-loopback>") == std::string::npos) return {};
  if (settings.detects || !settings.script_url.empty()) {
    std::string proxy;
    if (ask_script(settings, url, host, timeout, proxy) != ScriptAnswer::None) return proxy;
  }
  if (settings.proxy.empty() || is_bypassed(settings.bypass, host)) return {};
  return https_proxy_in_list(settings.proxy);
}

}  // namespace tovrel::net
