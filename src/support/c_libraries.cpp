#include "support/c_libraries.h"

#include "support/html_tokenizer.h"

namespace tavri::support {

// The picture libraries need no call here: each is set up once while its table is opened, under
// the guard of a function-local static (raster/libraries.cpp), and they stay unopened so that a
// run that draws nothing does not load them.
void start_c_libraries() {
    static_cast<void>(html::start_library());
}

}  // namespace tavri::support
