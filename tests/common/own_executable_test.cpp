/*
 * Checks that own_executable() gives this program's absolute path with links resolved, by
 * comparing it with its canonical form and with the canonical ORVANTA_BIN_DIR.
 */
#include "common/own_executable.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(OwnExecutable, IsThisTestProgramWithLinksResolved) {
  auto self = own_executable();
  ASSERT_TRUE(self) << self.error();
  EXPECT_TRUE(self->is_absolute());
  EXPECT_EQ(self->filename(), "common_test");
  EXPECT_EQ(std::filesystem::canonical(*self), *self);
  EXPECT_EQ(self->parent_path(), std::filesystem::canonical(ORVANTA_BIN_DIR));
}

}  // namespace
}  // namespace orvanta
