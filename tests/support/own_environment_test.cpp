/*
 * Feeds a hand-built environment array and a list of names to the filter and compares the
 * surviving entries, order included.
 */
#include "support/own_environment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whole names only, values and other variables untouched, and an entry that
// is not a variable left alone.
TEST(OwnEnvironment, LeavesOutExactlyTheProgramsOwnVariables) {
  // The final nullptr marks the end, since no length is passed with the array.
  const char* const environment[] = {"HOME=/home/user",      "GSK_RENDERER=cairo",
                                     "GSK_RENDERER_X=1",     "XGSK_RENDERER=1",
                                     "GDK_DEBUG=gl-disable", "PATH=/usr/bin:/bin",
                                     "GSK_RENDERER",         "EMPTY=",
                                     "LANG=GDK_DEBUG=x",     nullptr};
  // NOT_SET matches no entry, so a listed name that is absent must change nothing.
  const std::vector<std::string> own = {"GSK_RENDERER", "GDK_DEBUG", "NOT_SET"};
  EXPECT_EQ(support::without_variables(environment, own),
            (std::vector<std::string>{"HOME=/home/user", "GSK_RENDERER_X=1", "XGSK_RENDERER=1",
                                      "PATH=/usr/bin:/bin", "GSK_RENDERER",
                                      "EMPTY=", "LANG=GDK_DEBUG=x"}));
  // With no names to drop, the nine strings before the nullptr all remain.
  EXPECT_EQ(support::without_variables(environment, {}).size(), 9U);
  // A null array counts as an empty environment.
  EXPECT_TRUE(support::without_variables(nullptr, own).empty());
}

}  // namespace
