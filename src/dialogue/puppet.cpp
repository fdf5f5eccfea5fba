/*
 * Hands queries sent to a puppet to its own communicator.
 */
#include "dialogue/puppet.h"

#include "dialogue/communicator.h"

namespace tavri::dialogue {

void Puppet::receive(const std::vector<std::shared_ptr<Query>>& queries) {
    communicator().receive(queries);
}

}  // namespace tavri::dialogue
