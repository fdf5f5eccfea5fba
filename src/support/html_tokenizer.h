#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A forgiving HTML tokenizer fed piece by piece: it turns markup into a flat list of tokens
// (start tags with their attributes, end tags, text, declarations) and never builds a tree, so
// deep nesting costs no stack. Malformed markup is read as well as it can be; errors are never
// printed. Tag and attribute names come lower-cased; text comes with entities decoded.
namespace tavri::support::html {

struct StartTag {
    std::string name;
    // In document order; a bare attribute has an empty value.
    std::vector<std::pair<std::string, std::string>> attributes;
};
struct EndTag {
    std::string name;
};
// Adjacent pieces of text are joined into one token, line breaks included.
struct Text {
    std::string text;
};
// A document type declaration, as "DOCTYPE <name> <public id> <system id>", absent parts left
// out.
struct Declaration {
    std::string text;
};
using Token = std::variant<StartTag, EndTag, Text, Declaration>;

class Tokenizer {
public:
    // The first tokenizer opens the HTML library; throws std::runtime_error naming it when it
    // cannot be opened.
    Tokenizer();
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Reads more of the page and returns the tokens it completes. Text at the end of the
    // piece may be held back until more markup (or finish) shows where it ends.
    [[nodiscard]] std::vector<Token> feed(std::string_view piece);
    // Ends the page and returns the tokens still held back. Feeding afterwards gives nothing.
    [[nodiscard]] std::vector<Token> finish();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace tavri::support::html
