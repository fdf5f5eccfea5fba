/*
 * Parses a text with libxml2 and turns the outcome into either nothing or one readable message.
 * The smart pointers free the parser context and the document on each way out.
 */
#include "support/xml_check.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>

namespace tavri::support::xml {
namespace {

struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

std::optional<std::string> find_error(std::string_view text) {
    // libxml2 takes the length as an int, so a larger size must be refused before the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return "the text is too long to check";
    }
    const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context) {
        return "out of memory";
    }
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlCtxtReadMemory(
        context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    if (document && context->wellFormed != 0) {
        return std::nullopt;
    }
    // The error belongs to the context, so its text is copied into the result before the context
    // is freed.
    const xmlError* error = xmlCtxtGetLastError(context.get());
    if (error == nullptr || error->message == nullptr) {
        return "not well-formed";
    }
    return fmt::format("line {}: {}", error->line, error->message);
}

}  // namespace tavri::support::xml
