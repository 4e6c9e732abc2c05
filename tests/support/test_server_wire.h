// The messages between test_server_host, which runs the tests' HTTPS server
// on the host, and the test programs that drive it from another process (the
// Windows build under Wine). A message is a list of byte strings, sent as
// "<count>;" and then "<length>:<bytes>" per string, so bodies may hold any
// byte.
//
// A client opens a control connection and sends {"open", PORT} (0: a free
// port); the host starts a server of its own for that connection and answers
// {"ok", PORT, CA_FILE}. Then, each answered with {"ok", ...} or
// {"error", TEXT}:
//   {"set", HOST, MODE, STATUS, BODY, CONTENT_TYPE, DELAY_MS, NAME, VALUE, ...}
//   {"log"}    answered {"ok", HOST...}
//   {"clear"}
// Closing the connection stops that server.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovrel::testing::wire {

using Message = std::vector<std::string>;

inline std::string encode(const Message& message) {
  std::string bytes = std::to_string(message.size()) + ";";
  for (const auto& field : message) bytes += std::to_string(field.size()) + ":" + field;
  return bytes;
}

// Reads one message with `read_exact` (fills the buffer or returns false);
// nothing when the peer closed before a message began, throws on a broken
// one.
inline std::optional<Message> decode(const std::function<bool(char*, std::size_t)>& read_exact) {
  const auto number = [&](char end, bool is_first) -> std::optional<std::size_t> {
    std::size_t value = 0;
    for (int digits = 0;; ++digits) {
      char c = 0;
      if (!read_exact(&c, 1)) {
        if (is_first && digits == 0) return std::nullopt;
        throw std::runtime_error("test server wire: cut short");
      }
      if (c == end && digits > 0) return value;
      if (c < '0' || c > '9' || digits > 9)
        throw std::runtime_error("test server wire: bad number");
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
  };
  const auto count = number(';', true);
  if (!count) return std::nullopt;
  Message message;
  for (std::size_t i = 0; i < *count; ++i) {
    std::string field(*number(':', false), '\0');
    if (!field.empty() && !read_exact(field.data(), field.size())) {
      throw std::runtime_error("test server wire: cut short");
    }
    message.push_back(std::move(field));
  }
  return message;
}

}  // namespace tovrel::testing::wire
