/*
 * Feeds small YAML documents to the loader and compares the resulting nodes, the error messages
 * and the exit status of child processes with what is expected. Most tests go through load, which
 * supplies a fixed file name, and the scalar tests also go through scalar_of, which wraps one
 * value in a map and picks it out again. Tests that check the name in an error call load_text or
 * load_file directly. The size tests build their documents from anchors and aliases whose expanded
 * size is worked out in advance, so they can land exactly on a limit or one past it.
 */
#include "support/yaml.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "support/testing/temp_dir.h"

namespace tavri::support::yaml {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in Node's own namespace,
// outside the unnamed one below. The variant index tells apart nodes whose text forms agree: the
// number 12 prints as Node#2[12], the text "12" as Node#4[12].
void PrintTo(const Node& node, std::ostream* out) {
    *out << "Node#" << node.value.index() << "[" << node.text_form() << "]";
}

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

Node text(std::string s) {
    return Node{std::move(s)};
}

Node load(std::string_view yaml) {
    return load_text(yaml, "test.yaml");
}

// The value of "v" in a one-line map "v: <scalar>".
Node scalar_of(std::string_view written) {
    const Node root = load(fmt::format("v: {}\n", written));
    const Node* value = root.find("v");
    // The node is returned by value because the pointer from find dies with the local root. The
    // marker text keeps a lost key distinct from a present key with an empty value, which is null.
    return value != nullptr ? *value : Node{text("<missing>")};
}

// Number-like spellings can fall back to text: "017" is octal, 1*8 + 7 = 15, while "08" has no
// octal reading and stays text, as does an integer too large for 64 signed bits. "3:10" stays text
// instead of becoming a base-60 number.
TEST(Yaml, PlainScalarsAreTypedTheYaml11Way) {
    const struct {
        std::string_view written;
        Node expected;
    } cases[] = {
        {"yes", Node{true}},
        {"Yes", Node{true}},
        {"YES", Node{true}},
        {"no", Node{false}},
        {"NO", Node{false}},
        {"on", Node{true}},
        {"Off", Node{false}},
        {"true", Node{true}},
        {"FALSE", Node{false}},
        {"y", text("y")},
        {"n", text("n")},
        {"yEs", text("yEs")},
        {"~", Node{}},
        {"null", Node{}},
        {"NULL", Node{}},
        {"", Node{}},
        {"nil", text("nil")},
        {"42", Node{std::int64_t{42}}},
        {"-17", Node{std::int64_t{-17}}},
        {"+3", Node{std::int64_t{3}}},
        {"1_000", Node{std::int64_t{1000}}},
        {"0x1F", Node{std::int64_t{31}}},
        {"0o17", Node{std::int64_t{15}}},
        {"017", Node{std::int64_t{15}}},
        {"0b101", Node{std::int64_t{5}}},
        {"0", Node{std::int64_t{0}}},
        {"08", text("08")},
        {"0x", text("0x")},
        {"1.5", Node{1.5}},
        {".5", Node{0.5}},
        {"-.5", Node{-0.5}},
        {"1.", Node{1.0}},
        {"1e3", Node{1000.0}},
        {"2.5E-1", Node{0.25}},
        {"1_0.5", Node{10.5}},
        {"1e", text("1e")},
        {"e3", text("e3")},
        {"1.2.3", text("1.2.3")},
        {"+", text("+")},
        {"inf", text("inf")},
        {"3:10", text("3:10")},
        {"C4 D4", text("C4 D4")},
        {"99999999999999999999", text("99999999999999999999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Variant equality compares the kind before the value, so an integer 42 would not pass for
        // a real 42.0 or for the text "42".
        EXPECT_EQ(scalar_of(c.written), c.expected);
    }
}

TEST(Yaml, InfinitiesAndNotANumber) {
    EXPECT_EQ(scalar_of(".inf").as_real(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(scalar_of("-.Inf").as_real(), -std::numeric_limits<double>::infinity());
    // NaN compares unequal even to itself, so equality cannot be used here.
    EXPECT_TRUE(std::isnan(scalar_of(".NaN").as_real()));
}

TEST(Yaml, QuotedAndTaggedScalarsStayText) {
    const struct {
        std::string_view written;
        std::string expected;
    } cases[] = {
        {"'yes'", "yes"}, {"\"no\"", "no"},   {"'12'", "12"},
        {"\"\"", ""},     {"!!str 12", "12"}, {"|\n  yes\n", "yes\n"},
    };
    // The "|" case becomes a block scalar in the document scalar_of builds. The blank line added
    // after it is clipped, leaving "yes" with a single newline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(scalar_of(c.written), text(c.expected));
    }
}

TEST(Yaml, NestedMapsKeepFileOrderAndLists) {
    const Node root = load("b: 1\na:\n  x: [1, two]\n  y:\n");
    ASSERT_TRUE(root.is_map());
    const Map& map = root.as_map();
    // The size is asserted, not just expected, because the indexing that follows would run out of
    // bounds on a shorter map.
    ASSERT_EQ(map.size(), 2U);
    EXPECT_EQ(map[0].first, "b");
    EXPECT_EQ(map[1].first, "a");
    const Node* x = root.find("a")->find("x");
    ASSERT_NE(x, nullptr);
    const Node expected{List{Node{std::int64_t{1}}, text("two")}};
    EXPECT_EQ(*x, expected);
    EXPECT_TRUE(root.find("a")->find("y")->is_null());
    EXPECT_EQ(root.find("missing"), nullptr);
    // x is a list, so this covers find on a node that is not a map, as opposed to a map without
    // the key.
    EXPECT_EQ(x->find("anything"), nullptr);
}

TEST(Yaml, KeysAreTextFormsAndRepeatedKeysKeepFirstPlaceLastValue) {
    const Node root = load("yes: 1\n12: 2\nyes: 3\n");
    const Map& map = root.as_map();
    ASSERT_EQ(map.size(), 2U);
    // The key is typed before it becomes text: unquoted yes reads as true, whose text form is
    // "True". The third entry then replaces the 1 in this first slot with 3 and adds no new entry.
    EXPECT_EQ(map[0].first, "True");
    EXPECT_EQ(map[0].second, Node{std::int64_t{3}});
    EXPECT_EQ(map[1].first, "12");
}

TEST(Yaml, EmptyDocumentIsNull) {
    EXPECT_TRUE(load("").is_null());
    EXPECT_TRUE(load("# only a comment\n").is_null());
    EXPECT_TRUE(load("---\n...\n").is_null());
}

TEST(Yaml, AliasesAndMergeKeys) {
    const Node root = load(
        "base: &b {x: 1, y: 2}\n"
        "copy: *b\n"
        "derived:\n  <<: *b\n  y: 3\n  z: 4\n");
    EXPECT_EQ(*root.find("copy"), *root.find("base"));
    const Node& derived = *root.find("derived");
    // The merge key is consumed: its entries appear in the map itself and "<<" does not. The map's
    // own y: 3 wins over the merged y: 2, although the merge is written first.
    EXPECT_EQ(derived.find("<<"), nullptr);
    EXPECT_EQ(*derived.find("x"), Node{std::int64_t{1}});
    EXPECT_EQ(*derived.find("y"), Node{std::int64_t{3}});
    EXPECT_EQ(*derived.find("z"), Node{std::int64_t{4}});
}

TEST(Yaml, ErrorsNameTheFileAndTheLine) {
    const struct {
        std::string_view yaml;
        std::string_view line;
    } cases[] = {
        {"a: 1\nb: [1, 2\nc: 3\n", "line 3"}, {"a: 1\n  b: 2\n", "line 2"},
        {"a: *nowhere\n", "line 1"},          {"a: 1\n---\nb: 2\n", "line 2"},
        {"a: 1\nb: \"\x01\"\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        try {
            (void)load_text(c.yaml, "songs/bad.yaml");
            // Without this, a load that wrongly succeeds would skip the catch block and the test
            // would pass.
            ADD_FAILURE() << "no error";
        } catch (const YamlError& error) {
            EXPECT_THAT(error.what(),
                        AllOf(HasSubstr("songs/bad.yaml"), HasSubstr(std::string(c.line))));
        }
    }
}

TEST(Yaml, ExpandingAliasesHasACeiling) {
    // Each level doubles the previous one: 2^30 values once expanded.
    std::string yaml = "l0: &l0 [x, x]\n";
    for (int level = 1; level <= 30; ++level) {
        // Level 1 gives "l1: &l1 [*l0, *l0]". Counting lists and items, l0 holds 3 values, l1 7
        // and l2 15, so with keys and the outer map the running total passes 100,000 at l14.
        yaml += fmt::format("l{0}: &l{0} [*l{1}, *l{1}]\n", level, level - 1);
    }
    EXPECT_THROW((void)load(yaml), YamlError);
}

// "[*name, *name, ...]" with `count` aliases.
std::string aliases(std::string_view name, int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        list += fmt::format("{}*{}", i == 0 ? "" : ", ", name);
    }
    return list + "]";
}

// A 100 kB text, a list of 100 copies of it, a list of 100 copies of that list: 1 GB once
// expanded, from about 100 kB of file.
std::string alias_bomb() {
    return fmt::format("a0: &a0 \"{}\"\na1: &a1 {}\na2: &a2 {}\nsong_title: Bomb\n",
                       std::string(100'000, 'x'), aliases("a0", 100), aliases("a1", 100));
}

// Exactly `bytes` of text once expanded (keys count as text): a 99,990-byte text and a list of
// 9 aliases to it, the rest in a third entry.
std::string expanding_to_text_bytes(std::size_t bytes) {
    const std::size_t repeated = 99'990;
    // The 3 is for the one-byte keys a, b and c, and the 10 for the original text plus its 9
    // aliases. For 1,000,000 bytes the rest is 1,000,000 - 3 - 999,900 = 97. The subtraction is
    // unsigned, so bytes must be at least 999,903.
    const std::size_t rest = bytes - 3 - 10 * repeated;
    return fmt::format("a: &a \"{}\"\nb: {}\nc: \"{}\"\n", std::string(repeated, 'x'),
                       aliases("a", 9), std::string(rest, 'y'));
}

// Exactly `values` values once expanded (the document's map, keys, lists and items count):
// a list of 999 numbers and a list of 98 aliases to it, the rest in a third list.
std::string expanding_to_values(std::size_t values) {
    std::string numbers = "[0";
    for (int i = 1; i < 999; ++i) {
        numbers += ", 0";
    }
    numbers += "]";
    std::string rest = "[";
    // 99,006 is everything but the third list's items: 1 map, 3 keys, 1,000 for the first list
    // with its items, 1 + 98 * 1,000 for the second, and 1 for the third list itself. A target of
    // 100,000 therefore needs 994 items; a smaller target than 99,006 would wrap around.
    for (std::size_t i = 0; i < values - 99'006; ++i) {
        rest += i == 0 ? "1" : ", 1";
    }
    rest += "]";
    return fmt::format("a: &a {}\nb: {}\nc: {}\n", numbers, aliases("a", 98), rest);
}

TEST(Yaml, AliasBombIsRefusedNamingTheFileAndTheLimit) {
    try {
        (void)load_text(alias_bomb(), "batch/bomb.yaml");
        ADD_FAILURE() << "no error";
    } catch (const YamlError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("batch/bomb.yaml"), HasSubstr("line 2"),
                                        HasSubstr("more than 1 MB of text")));
    }
}

TEST(Yaml, ExpansionLimitsTakeTheDocumentUpToThemAndRefuseOneMore) {
    const struct {
        std::string name;
        std::string at_limit;
        std::string past_limit;
        std::string_view message;
    } cases[] = {
        {"text", expanding_to_text_bytes(MAX_EXPANDED_TEXT_BYTES),
         expanding_to_text_bytes(MAX_EXPANDED_TEXT_BYTES + 1), "more than 1 MB of text"},
        {"values", expanding_to_values(MAX_EXPANDED_VALUES),
         expanding_to_values(MAX_EXPANDED_VALUES + 1), "more than 100000 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Node root = load(c.at_limit);
        ASSERT_TRUE(root.is_map());
        // The last alias is compared in full, which shows that a document exactly at the limit is
        // expanded to its end and not cut short.
        EXPECT_EQ(root.find("b")->as_list().back(), *root.find("a"));
        try {
            (void)load_text(c.past_limit, "big.yaml");
            ADD_FAILURE() << "no error";
        } catch (const YamlError& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("big.yaml"), HasSubstr(c.message)));
        }
    }
}

// Sanitizers reserve far more address space than any limit here would leave.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Bytes of address space the process holds now.
std::size_t address_space_in_use() {
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0;
    // The first field of statm is the total program size, counted in pages, hence the
    // multiplication by the page size.
    status >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Loads `yaml` in a child process whose address space may grow by `headroom` bytes; the child's
// exit status: 0 loaded, 1 refused or out of memory (either way cleanly).
int load_in_child_with_headroom(const std::string& yaml, std::size_t headroom) {
    const pid_t child = fork();
    if (child == 0) {
        // Measured and set after the fork, so the limit is relative to the child's own size and
        // the test process keeps its own limits. Allocations beyond it fail, which surfaces as
        // std::bad_alloc.
        const rlim_t limit = address_space_in_use() + headroom;
        const rlimit address_space{.rlim_cur = limit, .rlim_max = limit};
        setrlimit(RLIMIT_AS, &address_space);
        int status = 0;
        try {
            (void)load_text(yaml, "tight.yaml");
        } catch (const YamlError&) {
            status = 1;
        } catch (const std::bad_alloc&) {
            status = 1;
        }
        // Leaves at once, without running exit handlers or flushing output buffers inherited from
        // the parent, and keeps the child from carrying on with the remaining tests.
        std::_Exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal maps above 128, for example 139 for signal 11, so it cannot be mistaken
    // for the clean results 0 and 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Running out of memory at any point of a load, an alias copy included, unwinds cleanly.
TEST(Yaml, RunningOutOfMemoryWhileLoadingIsNoCrash) {
    const std::string near_the_limit = expanding_to_text_bytes(MAX_EXPANDED_TEXT_BYTES);
    // 41 runs with growing headroom make allocation fail at different points of the load. Both 0
    // and 1 are accepted, since the headroom at which loading starts to succeed depends on the
    // platform.
    for (std::size_t headroom = 0; headroom <= 4'000'000; headroom += 100'000) {
        SCOPED_TRACE(headroom);
        EXPECT_LE(load_in_child_with_headroom(near_the_limit, headroom), 1);
    }
    // The full expansion of about 1 GB cannot fit in 64 MB, so the load has to end in an exception
    // and not in a signal.
    EXPECT_EQ(load_in_child_with_headroom(alias_bomb(), 64'000'000), 1);
}
#endif

TEST(Yaml, DeepNestingIsAnErrorNotACrash) {
    // The brackets balance, so the text is well formed and depth is the problem. Its 100,000 lists
    // only equal the value limit without exceeding it.
    const std::string yaml = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_THROW((void)load(yaml), YamlError);
}

TEST(Yaml, TextForms) {
    const struct {
        Node node;
        std::string expected;
    } cases[] = {
        {Node{}, ""},
        {Node{true}, "True"},
        {Node{false}, "False"},
        {Node{std::int64_t{-5}}, "-5"},
        {Node{1000.0}, "1000.0"},
        {Node{0.1}, "0.1"},
        {Node{1e20}, "1e+20"},
        {Node{std::numeric_limits<double>::infinity()}, "inf"},
        {text("été"), "été"},
        {load("[1, a, [yes]]"), "1, a, True"},
        {load("{a: 1, b: x}"), "a: 1, b: x"},
    };
    // Nested lists are flattened without brackets, so "[1, a, [yes]]" gives "1, a, True". A real
    // written with an exponent, such as 1e+20, gets no ".0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.node.text_form(), c.expected);
    }
}

// GoogleTest builds a new fixture object for each TEST_F, so m_dir is constructed anew every time.
class YamlFile : public ::testing::Test {
protected:
    std::filesystem::path write(std::string_view name, std::string_view bytes) {
        return m_dir.write(name, bytes);
    }
    support::testing::TempDir m_dir{"tavri_yaml_test_"};
};

TEST_F(YamlFile, UndecodableBytesAreDropped) {
    // The byte e9 opens a three-byte UTF-8 sequence, but a space follows, so that byte alone is
    // dropped and the space survives. The pair c3 a8 is a valid "è" and is kept.
    const Node root = load_file(write("latin1.yaml", "title: caf\xe9 cr\xc3\xa8me\n"));
    EXPECT_EQ(*root.find("title"), text("caf crème"));
}

TEST_F(YamlFile, EmptyFileIsNull) {
    EXPECT_TRUE(load_file(write("empty.yaml", "")).is_null());
}

TEST_F(YamlFile, MissingOrInvalidFileNamesThePath) {
    const auto missing = m_dir / "missing.yaml";
    EXPECT_THROW(
        {
            try {
                (void)load_file(missing);
            } catch (const YamlError& error) {
                EXPECT_THAT(error.what(), HasSubstr(missing.string()));
                // Rethrown so that the enclosing EXPECT_THROW still sees the exception and checks
                // its type after the message has been examined.
                throw;
            }
        },
        YamlError);
    const auto bad = write("bad.yaml", "a: [\n");
    try {
        (void)load_file(bad);
        ADD_FAILURE() << "no error";
    } catch (const YamlError& error) {
        EXPECT_THAT(error.what(), HasSubstr(bad.string()));
    }
}

}  // namespace
}  // namespace tavri::support::yaml
