#pragma once
// Checks a TResult in a test, printing the failure's message when it is not done.

#include <gtest/gtest.h>

#include "image/TResult.h"

namespace murolux::testing {

inline ::testing::AssertionResult Succeeded(const TResult& result) {
  if (result.Done()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (result.Cancelled() ? "cancelled" : result.Message());
}

}  // namespace murolux::testing
