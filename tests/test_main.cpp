// Test entry: no stop alerts, the "C" numeric locale, death tests that re-execute.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/alert.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  platform::setStopAlertsEnabled(false);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::setMainReturned();
  return result;
}
