#include "support/c_libraries.h"

#include "support/html_tokenizer.h"

namespace tavri::support {

// The picture libraries need no call: their tables are opened under a lock
// (raster/libraries.h) and their own set-up is guarded by them. They are left unopened here so
// that a run that draws nothing does not load them.
void start_c_libraries() {
    static_cast<void>(html::start_library());
}

}  // namespace tavri::support
