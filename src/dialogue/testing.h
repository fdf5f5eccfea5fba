#pragma once

// Helpers shared by the dialogue tests: a puppet that records what it is asked, and a fixture
// that reads the small test language file and keeps the time under control.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/communicator.h"
#include "dialogue/puppet.h"
#include "dialogue/query.h"
#include "dialogue/reply.h"
#include "lang/lang.h"
#include "support/clock.h"
#include "support/output.h"

namespace tavri::dialogue::testing {

inline const std::filesystem::path DIALOGUE_LANGS =
    std::filesystem::path(TAVRI_SOURCE_DIR) / "tests" / "data" / "dialogue" / "langs";

// A puppet that stores what it receives and remembers what it was told to execute.
class TestPuppet : public Puppet {
public:
    explicit TestPuppet(std::string name, std::string locale = "en_US")
        : m_name(std::move(name)), m_locale(std::move(locale)), m_communicator(*this, m_locale) {}

    [[nodiscard]] std::string get_name() const override { return m_name; }
    [[nodiscard]] std::string get_locale() const override { return m_locale; }
    [[nodiscard]] Communicator& communicator() override { return m_communicator; }

    std::vector<std::optional<std::vector<QueryPtr>>> executed;

protected:
    void do_execute_queries(const std::optional<std::vector<QueryPtr>>& queries) override {
        executed.push_back(queries);
    }

private:
    std::string m_name;
    std::string m_locale;
    Communicator m_communicator;
};

// Test language file, a clock that moves one second per reading, and captured output.
class DialogueTest : public ::testing::Test {
protected:
    DialogueTest() { lang::set_lang_root(DIALOGUE_LANGS); }
    ~DialogueTest() override { lang::reset_for_tests(); }

    support::OutputCapture m_output;
    support::FakeClock m_clock{1000.0, 1.0};
    support::ClockOverride m_clock_override{m_clock};
};

// A query from "maker" to "player" asking "Question?", unless the options say otherwise.
inline QueryOptions asked(QueryOptions options) {
    options.sender = options.sender.is_absent() ? Locutor("maker") : options.sender;
    options.recipient = options.recipient.is_absent() ? Locutor("player") : options.recipient;
    options.question =
        options.question ? options.question : std::optional<std::string>("Question?");
    return options;
}

// The validity and result of one answer.
struct Outcome {
    std::optional<bool> valid;
    Value result;
};

inline Outcome answer(Query& query, Value given) {
    const auto reply = query.reply_to(std::move(given));
    return {reply->get_validity(), reply->get_result()};
}

}  // namespace tavri::dialogue::testing
