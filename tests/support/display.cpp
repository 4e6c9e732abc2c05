#include "support/display.h"

#include <gtest/gtest.h>

#include <memory>

#ifndef _WIN32
#include "support/private_display.h"
#endif

namespace tovrel::testing {

#ifdef _WIN32

// Windows has its desktop (under Wine, on the X display Wine was given).
void require_display() {}

#else

namespace {

// Provides the display for the whole test program.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { display_ = std::make_unique<PrivateDisplay>(); }
  void TearDown() override { display_.reset(); }

 private:
  std::unique_ptr<PrivateDisplay> display_;
};

}  // namespace

void require_display() { ::testing::AddGlobalTestEnvironment(new XvfbEnvironment); }

#endif

}  // namespace tovrel::testing
