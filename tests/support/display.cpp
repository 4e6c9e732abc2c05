#include "support/display.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/private_display.h"

namespace tovrel::testing {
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

}  // namespace tovrel::testing
