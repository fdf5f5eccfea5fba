#pragma once

#include <string_view>
#include <vector>

// The files of the web page (HTML, style sheet, script), built into the program from
// resources/web: the server answers these paths and no other file.
namespace tavri::serve {

struct PageAsset {
    std::string_view path;  // "/", "/page.css"...
    std::string_view content_type;
    std::string_view body;
};

[[nodiscard]] const std::vector<PageAsset>& page_assets();

}  // namespace tavri::serve
