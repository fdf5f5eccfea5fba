#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the web page asks of the program: a song and its options in, the HTML sheet and what
// was found out, or one file of the song, back. The server knows nothing of how a song is
// converted; the front end that starts it hands it a Converter.
namespace tavri::serve {

// A song and the options of its conversion, as one request carried them.
struct ConvertRequest {
    std::string song;                 // typed notes; empty when a file is given
    std::optional<std::string> file;  // the bytes of a song file
    std::string filename;             // of the file, for its default title
    // Option names (as the one-shot options without their dashes) and values, in order.
    std::vector<std::pair<std::string, std::string>> options;
    std::string locale = "en_US";  // a supported locale: of the sheet and the messages
};

// The answer of a conversion for the page.
struct Converted {
    nlohmann::ordered_json detected;    // notation, key, octave shift, notes kept of how many...
    std::vector<std::string> warnings;  // whole sentences, without a program prefix
    std::string html;                   // the HTML sheet
};

// One downloadable file.
struct Download {
    std::string filename;
    std::string content_type;
    std::string body;
};

// A request that cannot be served as given: a bad option, an unreadable song, a malformed
// body. what() is the reason, in the request's language, to show the player.
class BadRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Converter {
public:
    virtual ~Converter() = default;
    // Both throw BadRequestError for a request that cannot be served; other exceptions are
    // faults of the server. Safe to call from several threads at once.
    [[nodiscard]] virtual Converted convert(const ConvertRequest& request) const = 0;
    // `format` is a word of the one-shot --to option; SVG and PNG pages come in one ZIP.
    [[nodiscard]] virtual Download download(const ConvertRequest& request,
                                            std::string_view format) const = 0;
    // The names of the download formats, in the order the page offers them.
    [[nodiscard]] virtual std::vector<std::string> formats() const = 0;
};

}  // namespace tavri::serve
