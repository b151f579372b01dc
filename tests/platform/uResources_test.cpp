/*
 * Checks that embedded resources are found by relative name, that a missing name gives an empty
 * optional or an exception depending on the call, and that the name list is sorted.
 */
#include <gtest/gtest.h>

#include "uErrors.h"
#include "uResources.h"

using namespace lw;

TEST(Resources, EmbeddedFilesAreFoundByRelativeName) {
    auto r = FindResource("Test/Hello.txt");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, "Lumiwash embedded resource check\n");
    EXPECT_EQ(r->data()[r->size()], '\0'); // text resources can be handed to C APIs as they are
}

TEST(Resources, MissingNameIsReportedNotInvented) {
    EXPECT_FALSE(FindResource("Test/Nope.txt").has_value());
    EXPECT_THROW(GetResource("Test/Nope.txt"), EResourceNotFound);
    auto names = ResourceNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}
