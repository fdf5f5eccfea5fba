#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// YAML 1.1 documents (language files, preferences, batch song files) loaded into plain data.
// Scalars are typed the YAML 1.1 way: unquoted yes/no/true/false/on/off (lower, Capitalised or
// UPPER case) are booleans, ~, null and the empty value are null, YAML 1.1 integers and reals
// are numbers, everything else is text ("y" and "n" stay text). Quoted scalars are always text.
// No tags build objects: only null, booleans, numbers, texts, lists and maps come out.
namespace tavri::support::yaml {

// What one document may hold once its aliases are expanded: a few lines of nested aliases
// would otherwise expand into gigabytes. Our files hold a few thousand values at most, and the
// largest language file about 25 kB of text.
inline constexpr std::size_t MAX_EXPANDED_TEXT_BYTES = 1'000'000;
inline constexpr std::size_t MAX_EXPANDED_VALUES = 100'000;

// Not valid YAML, or too large once aliases are expanded. The message names the file and the line.
class YamlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Node;
// Map entries in the order of the file. Keys are the text forms of the YAML keys; a key seen
// twice keeps its first place and its last value.
using Map = std::vector<std::pair<std::string, Node>>;
using List = std::vector<Node>;

struct Node {
    using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map>;
    Value value;

    Node() = default;
    template <typename T>
    requires(!std::same_as<std::remove_cvref_t<T>, Node> && std::constructible_from<Value, T>)
        Node(T&& alternative)
        : value(std::forward<T>(alternative)) {}
    // A copy is made by assignment into a null node: when copying a text or list runs out of
    // memory, the standard library's variant copy constructor leaves a node that its destructor
    // cannot tear down (it frees whatever the half-built storage holds), whereas a failed
    // assignment leaves the null node whole.
    Node(const Node& other) { value = other.value; }
    Node(Node&&) noexcept = default;
    Node& operator=(const Node&) = default;
    Node& operator=(Node&&) noexcept = default;
    ~Node() = default;

    [[nodiscard]] bool is_null() const { return std::holds_alternative<std::monostate>(value); }
    [[nodiscard]] bool is_bool() const { return std::holds_alternative<bool>(value); }
    [[nodiscard]] bool is_int() const { return std::holds_alternative<std::int64_t>(value); }
    [[nodiscard]] bool is_real() const { return std::holds_alternative<double>(value); }
    [[nodiscard]] bool is_number() const { return is_int() || is_real(); }
    [[nodiscard]] bool is_text() const { return std::holds_alternative<std::string>(value); }
    [[nodiscard]] bool is_list() const { return std::holds_alternative<List>(value); }
    [[nodiscard]] bool is_map() const { return std::holds_alternative<Map>(value); }

    // Checked accessors: throw std::bad_variant_access when the node holds another kind.
    [[nodiscard]] bool as_bool() const { return std::get<bool>(value); }
    [[nodiscard]] double as_real() const { return std::get<double>(value); }
    [[nodiscard]] const std::string& as_text() const { return std::get<std::string>(value); }
    [[nodiscard]] const List& as_list() const { return std::get<List>(value); }
    [[nodiscard]] const Map& as_map() const { return std::get<Map>(value); }

    // The value at `key` of a map; null pointer when the node is not a map or lacks the key.
    // The pointer lives as long as this node.
    [[nodiscard]] const Node* find(std::string_view key) const;

    // The value as text: "" for null, "True"/"False", integers in decimal, reals in their
    // shortest round-trip form with a ".0" when whole ("1000.0", "0.5", "inf", "nan"), texts
    // unchanged, lists and maps as their items' text forms joined by ", " (map items as
    // "key: value").
    [[nodiscard]] std::string text_form() const;

    bool operator==(const Node&) const = default;
};

// Loads the first document of `text` (null when there is none). `file_name_for_errors` is the
// name used in error messages. Throws YamlError naming that name and the line (and the limit
// passed, for a document too large once its aliases are expanded).
[[nodiscard]] Node load_text(std::string_view text, std::string_view file_name_for_errors);

// Reads a UTF-8 file (bytes that do not decode are dropped) and loads it like load_text.
// Throws YamlError when the file cannot be read or is not valid YAML.
[[nodiscard]] Node load_file(const std::filesystem::path& path);

// The type a plain (unquoted) scalar of this text reads as under YAML 1.1.
[[nodiscard]] Node resolve_plain_scalar(std::string_view text);

}  // namespace tavri::support::yaml
