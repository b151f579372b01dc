// The artwork memory status line: megabytes up to 1024, gigabytes with two decimals above.
#include <gtest/gtest.h>

#include "uArtworkMemory.h"

namespace lw {
namespace {

TEST(ArtworkMemoryLine, MegabytesUpTo1024ThenGigabytes) {
    EXPECT_EQ(ArtworkMemoryLine({1023, 1024, 2560, 0, 7, 0}),
              "Act:1023 MB Inact:1024 MB Cch:2.50 GB Thm:0 MB Undo:7 MB Free:0 MB");
    EXPECT_EQ(ArtworkMemoryLine({12, 0, 0, 3, 1025, 8192}),
              "Act:12 MB Inact:0 MB Cch:0 MB Thm:3 MB Undo:1.00 GB Free:8.00 GB");
}

} // namespace
} // namespace lw
