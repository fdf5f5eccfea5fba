# Writes OUTPUT, a C++ source that holds the files of the web page (resources/web) as text, so
# that the server never reads a file to answer a request.
# Usage: cmake -DWEB_DIR=... -DOUTPUT=... -P embed_web.cmake
# path|file|content type; "+utf8" stands for "; charset=utf-8" (a semicolon would split the list).
set(assets
  "/|index.html|text/html+utf8"
  "/page.css|page.css|text/css+utf8"
  "/page.js|page.js|text/javascript+utf8"
  "/icon.svg|icon.svg|image/svg+xml")
set(text "// Generated from resources/web by cmake/embed_web.cmake: edit those files instead.\n")
string(APPEND text "#include \"serve/page_assets.h\"\n\nnamespace tavri::serve {\n\n")
string(APPEND text "const std::vector<PageAsset>& page_assets() {\n")
string(APPEND text "    static const std::vector<PageAsset> assets{\n")
foreach(asset ${assets})
  string(REPLACE "|" ";" parts "${asset}")
  list(GET parts 0 path)
  list(GET parts 1 file)
  list(GET parts 2 type)
  string(REPLACE "+utf8" "; charset=utf-8" type "${type}")
  file(READ "${WEB_DIR}/${file}" content)
  if(content MATCHES "\\)TAVRI_WEB\"")
    message(FATAL_ERROR "${file} holds the end mark of the embedded text")
  endif()
  string(APPEND text "        {\"${path}\", \"${type}\", R\"TAVRI_WEB(${content})TAVRI_WEB\"},\n")
endforeach()
string(APPEND text "    };\n    return assets;\n}\n\n}  // namespace tavri::serve\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
