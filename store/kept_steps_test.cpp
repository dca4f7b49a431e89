#include "store/kept_steps.h"

#include <gtest/gtest.h>

namespace {

// A step's list holds what it is given, in order, and a list handed more than it holds stops
// the program instead of writing past its end.
TEST(HandOnList, HoldsItsElementsInOrderAndStopsPastItsSize) {
  fixed_list<int, 3> list{4, 5};
  list.push_back(6);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.begin()[0], 4);
  EXPECT_EQ(list.end()[-1], 6);
  list = {7};
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(*list.begin(), 7);
  const auto overfill = [] {
    fixed_list<int, 3> full{1, 2, 3};
    full.push_back(4);
  };
  EXPECT_DEATH(overfill(), "more than its list holds");
}

}  // namespace
