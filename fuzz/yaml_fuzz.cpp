// YAML documents as answer and preferences files: loading, text forms and answers.
#include <cstddef>
#include <cstdint>

#include "app/answer_file.h"
#include "fuzz_input.h"
#include "support/yaml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace yaml = tavri::support::yaml;
    const std::string text = tavri::fuzz::text_of(tavri::fuzz::bytes_of(data, size));
    try {
        const yaml::Node document = yaml::load_text(text, "fuzz.yaml");
        static_cast<void>(document.text_form());
        // A document that is not a map yields no entries, so both loops then do nothing.
        tavri::app::AnswerFile answers(document);
        for (const auto& entry : answers.entries()) {
            static_cast<void>(answers.answer(entry.first));
        }
        // Answers are read once with booleans as loaded and again after they became words, so both
        // kinds of value pass through the lookup. Only a YAML error counts as a normal refusal.
        answers.replace_booleans("yes", "no");
        for (const auto& entry : answers.entries()) {
            static_cast<void>(answers.answer(entry.first));
        }
    } catch (const yaml::YamlError&) {
    }
    return 0;
}
