#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The texts of the web page in every locale, with the choices of its option lists, as the
// page's script reads them: {"locales": [...], "texts": {"en_US": {"page": {...},
// "choices": {"instrument": [{"value", "label"}...], ...}}}}.
namespace tavri::serve {

// `formats` are the download formats offered, in order. Reads the language files: call it
// before requests are served from several threads.
[[nodiscard]] nlohmann::ordered_json page_texts(const std::vector<std::string>& formats);

}  // namespace tavri::serve
