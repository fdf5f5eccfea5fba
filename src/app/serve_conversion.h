#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/run_context.h"
#include "serve/converter.h"

// The web page's conversions, made as the one-shot mode makes them: the request's options
// read as one-shot options, the song converted by the one-shot pipeline into buffers that
// never reach the disk.
namespace tavri::app {

class OneShotConverter : public serve::Converter {
public:
    // Fills the tables every song reads (language texts of every locale) and reads the theme
    // assets of every theme and platform, so that requests only read them.
    OneShotConverter();

    [[nodiscard]] serve::Converted convert(const serve::ConvertRequest& request) const override;
    [[nodiscard]] serve::Download download(const serve::ConvertRequest& request,
                                           std::string_view format) const override;
    [[nodiscard]] std::vector<std::string> formats() const override;

private:
    // What the theme assets tell as they are made (a missing font), told after the themes.
    std::string m_font_told;
    model::RunContext m_context;
};

}  // namespace tavri::app
