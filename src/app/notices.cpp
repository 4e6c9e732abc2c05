// The update check at start and the footer notice under the form.
#include "app/look.h"
#include "app/tovrel_app.h"
#include "core/documents.h"
#include "net/https_client.h"

namespace tovrel::app {

std::string TovrelApp::check_status() {
  try {
    const net::HttpsReply reply = net::https_get(settings_.status_url, https_options(Read::Status));
    // Unlike the feed, an error status means there is no document to read.
    if (!reply.ok() || reply.status < 200 || reply.status > 299) return {};
    return core::read_status_notice(reply.body, settings_.version);
  } catch (...) {
    return {};
  }
}

void TovrelApp::show_message_label(const std::string& message) {
  if (message.empty() || !is_open()) return;
  message_label = &make<kit::Label>(
      *this, "message_label",
      {.text = message, .font = look::footer_font(), .text_color = look::notice_text});
  message_label->pack({.pady = {0, 10}});
  fit_form();
}

}  // namespace tovrel::app
