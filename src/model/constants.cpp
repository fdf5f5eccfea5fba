/*
 * Keeps one empty list as a function-local static, so the returned reference stays valid.
 */
#include "model/constants.h"

namespace tavri::model::constants {

const std::vector<std::string>& script_buffers() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace tavri::model::constants
