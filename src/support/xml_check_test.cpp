/*
 * Runs a well-formed document and several broken ones through find_error and compares whether an
 * error came back.
 */
#include "support/xml_check.h"

#include <gtest/gtest.h>

namespace tavri::support::xml {
namespace {

TEST(XmlCheckTest, TellsWellFormedFromBroken) {
    const struct {
        std::string_view text;
        bool well_formed;
    } cases[] = {
        {R"(<?xml version="1.0"?><svg><text>a &amp; b</text></svg>)", true},
        {"<svg><text>a & b</text></svg>", false},
        {"<svg><text>a < b</text></svg>", false},
        {"<svg><g></svg>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto error = find_error(c.text);
        // On a mismatch the parser's own message is printed, which explains why a text meant to
        // pass did not.
        EXPECT_EQ(!error.has_value(), c.well_formed) << error.value_or("");
    }
}

}  // namespace
}  // namespace tavri::support::xml
