#include "support/html_tokenizer.h"

#include <dlfcn.h>
#include <fmt/core.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <limits>
#include <stdexcept>

namespace tavri::support::html {
namespace {

// The entry points of libxml2 the tokenizer uses. The library (and the Unicode and compression
// libraries it brings) is opened when the first page is read, not at start-up.
struct Xml {
    decltype(&htmlCreatePushParserCtxt) create_push_parser = nullptr;
    decltype(&htmlCtxtUseOptions) use_options = nullptr;
    decltype(&htmlParseChunk) parse_chunk = nullptr;
    decltype(&htmlFreeParserCtxt) free_parser = nullptr;
    decltype(&xmlSetStructuredErrorFunc) set_structured_error = nullptr;
    decltype(&xmlInitParser) init_parser = nullptr;
};

constexpr const char* XML_LIBRARY = "libxml2.so.2";

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Opened once; the process keeps it until it ends. Throws std::runtime_error naming the
// library when it cannot be opened.
const Xml& xml() {
    static const Xml loaded = [] {
        void* library = dlopen(XML_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            throw std::runtime_error(fmt::format("the HTML library {} could not be loaded ({})",
                                                 XML_LIBRARY,
                                                 reason != nullptr ? reason : "not found"));
        }
        Xml functions;
        if (!find(library, "htmlCreatePushParserCtxt", functions.create_push_parser) ||
            !find(library, "htmlCtxtUseOptions", functions.use_options) ||
            !find(library, "htmlParseChunk", functions.parse_chunk) ||
            !find(library, "htmlFreeParserCtxt", functions.free_parser) ||
            !find(library, "xmlSetStructuredErrorFunc", functions.set_structured_error) ||
            !find(library, "xmlInitParser", functions.init_parser)) {
            throw std::runtime_error(
                fmt::format("the HTML library {} lacks functions the program needs", XML_LIBRARY));
        }
        // The library's global set-up is not safe to run from two threads at once, and every
        // parser would start it: it runs here, once, while other threads wait for this table.
        functions.init_parser();
        return functions;
    }();
    return loaded;
}

}  // namespace

struct Tokenizer::State {
    std::vector<Token> tokens;
    std::string pending_text;
    htmlParserCtxtPtr context = nullptr;
    bool finished = false;

    void flush_text() {
        if (!pending_text.empty()) {
            tokens.emplace_back(Text{std::move(pending_text)});
            pending_text.clear();
        }
    }
    std::vector<Token> take() {
        std::vector<Token> taken = std::move(tokens);
        tokens.clear();
        return taken;
    }
};

namespace {

using State = Tokenizer::State;

std::string text_of(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

State& state_of(void* context) {
    // libxml2 hands its parser context to the callbacks; our state is its user data.
    return *static_cast<State*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

void on_start(void* context, const xmlChar* name, const xmlChar** attributes) {
    State& state = state_of(context);
    state.flush_text();
    StartTag tag{text_of(name), {}};
    for (const xmlChar** at = attributes; at != nullptr && *at != nullptr; at += 2) {
        tag.attributes.emplace_back(text_of(at[0]), text_of(at[1]));
    }
    state.tokens.emplace_back(std::move(tag));
}

void on_end(void* context, const xmlChar* name) {
    State& state = state_of(context);
    state.flush_text();
    state.tokens.emplace_back(EndTag{text_of(name)});
}

void on_text(void* context, const xmlChar* text, int length) {
    state_of(context).pending_text.append(reinterpret_cast<const char*>(text),
                                          static_cast<std::size_t>(length));
}

void on_declaration(void* context, const xmlChar* name, const xmlChar* public_id,
                    const xmlChar* system_id) {
    State& state = state_of(context);
    state.flush_text();
    std::string text = "DOCTYPE";
    for (const xmlChar* part : {name, public_id, system_id}) {
        if (part != nullptr) {
            text += ' ' + text_of(part);
        }
    }
    state.tokens.emplace_back(Declaration{std::move(text)});
}

// Malformed pages are the norm for a forgiving reader: nothing is printed.
void ignore_message(void* /*context*/, const char* /*format*/, ...) {}
void ignore_structured(void* /*context*/, xmlErrorPtr /*error*/) {}

htmlSAXHandler make_handler() {
    htmlSAXHandler handler{};
    handler.startElement = on_start;
    handler.endElement = on_end;
    handler.characters = on_text;
    handler.ignorableWhitespace = on_text;
    handler.cdataBlock = on_text;
    handler.internalSubset = on_declaration;
    handler.warning = ignore_message;
    handler.error = ignore_message;
    handler.fatalError = ignore_message;
    return handler;
}

void push(State& state, std::string_view piece, bool terminate) {
    if (state.finished) {
        return;
    }
    // libxml2 takes int sizes: a huge piece goes in slices.
    constexpr std::size_t SLICE = std::numeric_limits<int>::max() / 2;
    do {
        const std::size_t size = std::min(piece.size(), SLICE);
        const bool last = terminate && size == piece.size();
        xml().parse_chunk(state.context, piece.data(), static_cast<int>(size), last ? 1 : 0);
        piece.remove_prefix(size);
    } while (!piece.empty());
}

}  // namespace

Tokenizer::Tokenizer() : m_state(std::make_unique<State>()) {
    const Xml& functions = xml();
    static htmlSAXHandler handler = make_handler();
    functions.set_structured_error(nullptr, ignore_structured);
    m_state->context = functions.create_push_parser(&handler, nullptr, nullptr, 0, nullptr,
                                                    XML_CHAR_ENCODING_UTF8);
    if (m_state->context == nullptr) {
        throw std::bad_alloc();
    }
    m_state->context->_private = m_state.get();
    // Without NOIMPLIED the parser invents html and body start tags around any text, and
    // HTML detection would see a page everywhere.
    functions.use_options(m_state->context, HTML_PARSE_NOIMPLIED | HTML_PARSE_NONET |
                                                HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
}

Tokenizer::~Tokenizer() {
    if (m_state->context != nullptr) {
        xml().free_parser(m_state->context);
    }
}

std::vector<Token> Tokenizer::feed(std::string_view piece) {
    push(*m_state, piece, false);
    return m_state->take();
}

std::vector<Token> Tokenizer::finish() {
    if (!m_state->finished) {
        push(*m_state, {}, true);
        m_state->finished = true;
        m_state->flush_text();
    }
    return m_state->take();
}

}  // namespace tavri::support::html
