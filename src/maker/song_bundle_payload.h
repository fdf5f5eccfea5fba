#pragma once

#include <string>
#include <utility>

#include "dialogue/value.h"
#include "maker/song_bundle.h"

// A song bundle handed through the dialogue as the answer to the song query.
namespace tavri::maker {

class SongBundlePayload : public dialogue::Payload {
public:
    explicit SongBundlePayload(SongBundle bundle) : m_bundle(std::move(bundle)) {}

    [[nodiscard]] const SongBundle& bundle() const { return m_bundle; }
    [[nodiscard]] std::string kind_name() const override { return "SongBundle"; }
    [[nodiscard]] std::string text_form() const override { return m_bundle.debug_string(); }

private:
    SongBundle m_bundle;
};

}  // namespace tavri::maker
