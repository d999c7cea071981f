/*
 * Checks a registry keyed by type: a lookup before registration gives null, the first object of a
 * type stays when a second is offered, and another type is still accepted.
 */
#include "host/state_registry.h"

#include <gtest/gtest.h>

namespace orvanta::host {
namespace {

struct First {
  int value;
};
struct Second {
  std::string text;
};

TEST(StateRegistry, KeepsOneObjectPerTypeAndIgnoresASecondRegistration) {
  StateRegistry registry;
  EXPECT_EQ(registry.get<First>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<First>(First{1})));
  EXPECT_FALSE(registry.manage(std::make_shared<First>(First{2})));
  EXPECT_TRUE(registry.manage(std::make_shared<Second>(Second{"s"})));
  ASSERT_NE(registry.get<First>(), nullptr);
  EXPECT_EQ(registry.get<First>()->value, 1);
  EXPECT_EQ(registry.get<Second>()->text, "s");
}

}  // namespace
}  // namespace orvanta::host
