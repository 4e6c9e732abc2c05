// main() of the test programs that open windows.
#include <gtest/gtest.h>

#include "support/display.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tovrel::testing::require_display();
  return RUN_ALL_TESTS();
}
