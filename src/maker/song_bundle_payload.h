#pragma once

#include <string>
#include <utility>

#include "dialogue/query.h"
#include "dialogue/reply.h"
#include "dialogue/value.h"
#include "maker/song_bundle.h"

// The answers to the song query handed through the dialogue: the song bundle, or the player's
// "no" that ended the song's dialogue.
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

// No sheets: the player declined to go on. The explanation is shown to the player.
class SongDeclinedPayload : public dialogue::Payload {
public:
    explicit SongDeclinedPayload(std::string explanation) : m_explanation(std::move(explanation)) {}

    [[nodiscard]] const std::string& explanation() const { return m_explanation; }
    [[nodiscard]] std::string kind_name() const override { return "SongDeclined"; }
    [[nodiscard]] std::string text_form() const override { return m_explanation; }

private:
    std::string m_explanation;
};

// The player's "no" that answered the song query; null when the song was made or the query
// has no answer yet.
[[nodiscard]] inline const SongDeclinedPayload* declined_answer(const dialogue::QueryPtr& query) {
    if (!query || !query->get_reply() || !query->get_reply()->get_result().is_payload()) {
        return nullptr;
    }
    return dynamic_cast<const SongDeclinedPayload*>(
        query->get_reply()->get_result().as_payload().get());
}

}  // namespace tavri::maker
