/*
 * Checks the digests against well-known values and shows that feeding a text in pieces equals
 * feeding it whole.
 */
#include "support/md5.h"

#include <gtest/gtest.h>

namespace tavri::support {
namespace {

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Md5, PiecesDigestLikeTheWhole) {
    Md5 md5;
    md5.update("The quick brown fox ");
    // An empty piece between two others must leave the digest unchanged.
    md5.update("");
    md5.update("jumps over the lazy dog");
    EXPECT_EQ(md5.hex_digest(), md5_hex("The quick brown fox jumps over the lazy dog"));
}

}  // namespace
}  // namespace tavri::support
