// A started main window wired to the tests' local HTTPS server, with a
// recorder for message boxes and the browser, and a fixed clock.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/tovrel_app.h"
#include "core/utf8.h"
#include "kit/palette.h"
#include "kit/tcl_call.h"
#include "support/https_test_server.h"

namespace tovrel::testing {

struct Message {
  std::string title;
  std::string text;
  bool operator==(const Message&) const = default;
};

inline Reply json_reply(std::string body, int status = 200) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

inline Reply closed_reply() {
  Reply reply;
  reply.mode = ReplyMode::CloseConnection;
  return reply;
}

inline const std::string connection_message =
    "مشکلی در اتصال به اینترنت وجود دارد.\nمی\u200cتوانید مقادیر را به صورت دستی وارد نمایید.";
inline const std::string data_message_head = "مشکلی در دریافت قیمت\u200cها وجود دارد\n";

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icon_directory =
        std::filesystem::temp_directory_path() / ("tovrel-app-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(icon_directory);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(icon_directory);
  }

  // Every mirror answers `reply`.
  void all_mirrors(const Reply& reply) {
    for (int mirror = 1; mirror <= 5; ++mirror) server.set_reply(mirror_host(mirror), reply);
  }
  static std::string mirror_host(int mirror) {
    return "call" + std::to_string(mirror) + ".localhost";
  }
  std::vector<std::string> mirrors_asked() const {
    std::vector<std::string> hosts;
    for (const auto& host : server.request_log()) {
      if (host.rfind("call", 0) == 0) hosts.push_back(host);
    }
    return hosts;
  }

  app::AppSettings settings() {
    app::AppSettings settings =
        app::AppSettings::on_local_server(server.domain(), server.ca_file());
    settings.version = "1.4.2";
    settings.maker_url = "https://maker.localhost/tovrel/";
    settings.feed_timeout = std::chrono::milliseconds(1500);
    settings.quick_read_timeout = std::chrono::milliseconds(1500);
    settings.status_timeout = std::chrono::milliseconds(1500);
    settings.local_time = [this] { return clock; };
    settings.show_error = [this](const std::string& title, const std::string& text) {
      messages.push_back({title, text});
    };
    settings.open_url = [this](const std::string& url) { opened_urls.push_back(url); };
    settings.icon_directory = icon_directory.string();
    return settings;
  }

  app::TovrelApp& start() {
    app.reset();
    app = std::make_unique<app::TovrelApp>(settings());
    app->update();
    return *app;
  }

  std::string call(std::initializer_list<kit::TclWord> words) {
    return kit::tcl_call(app->interp(), words);
  }
  std::vector<std::string> call_list(std::initializer_list<kit::TclWord> words) {
    const std::string result = call(words);
    int count = 0;
    const char** elements = nullptr;
    std::vector<std::string> list;
    if (Tcl_SplitList(nullptr, result.c_str(), &count, &elements) != TCL_OK) return list;
    for (int i = 0; i < count; ++i) list.emplace_back(elements[i]);
    Tcl_Free(reinterpret_cast<char*>(elements));
    return list;
  }

  // What a label draws, left to right, an emoji drawn from an image (on
  // Windows) read back as its character.
  std::string drawn_label_text(const std::string& path) {
    const std::string text = call({path, "cget", "-text"});
    const std::string image = emoji_of_image(call({path, "cget", "-image"}));
    const std::string compound = call({path, "cget", "-compound"});
    std::string drawn = compound == "left"    ? image + text
                        : compound == "right" ? text + image
                                              : text;
    const std::string right = path + ".right_emoji";
    if (call({"winfo", "exists", right}) == "1")
      drawn += emoji_of_image(call({right, "cget", "-image"}));
    return drawn;
  }
  // What a Tk text draws, likewise.
  std::string drawn_text_box_text(const std::string& text_path) {
    const std::vector<std::string> dump =
        call_list({text_path, "dump", "-text", "-image", "1.0", "end-1c"});
    std::string drawn;
    for (std::size_t i = 0; i + 2 < dump.size(); i += 3) {
      drawn += dump[i] == "text"
                   ? dump[i + 1]
                   : emoji_of_image(call({text_path, "image", "cget", dump[i + 1], "-image"}));
    }
    return drawn;
  }
  // The kit names an emoji's image after its sign: tovrel_emoji_<hex>_<height>.
  static std::string emoji_of_image(const std::string& image) {
    constexpr std::string_view prefix = "tovrel_emoji_";
    if (image.rfind(prefix, 0) != 0) return "";
    std::string out;
    core::utf8::append(out,
                       static_cast<char32_t>(std::stoul(image.substr(prefix.size()), nullptr, 16)));
    return out;
  }

  void type_prices(std::string_view gold, std::string_view dollar, std::string_view coin) {
    app->set_text_of("gold_price", gold);
    app->set_text_of("dollar_price", dollar);
    app->set_text_of("coin_price", coin);
  }

  HttpsTestServer server;
  std::unique_ptr<app::TovrelApp> app;
  std::vector<Message> messages;
  std::vector<std::string> opened_urls;
  std::pair<int, int> clock{9, 5};
  std::filesystem::path icon_directory;
};

// Tests that take the keyboard focus or a selection use what every program
// on the display shares; the build gives every test of a *SharedInputTest
// suite one lock, so that no other test process takes it in between.
using AppSharedInputTest = AppTest;

}  // namespace tovrel::testing
