#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A party of the dialogue: it asks or answers queries through its communicator.
namespace tavri::dialogue {

class Communicator;
class Query;

class Puppet {
public:
    virtual ~Puppet() = default;

    [[nodiscard]] virtual std::string get_name() const = 0;
    [[nodiscard]] virtual std::string get_locale() const = 0;
    // The puppet's communicator, which also holds its query memory. Owned by the puppet.
    [[nodiscard]] virtual Communicator& communicator() = 0;

    // Takes in queries sent to this puppet; by default the communicator stores those
    // addressed to it.
    virtual void receive(const std::vector<std::shared_ptr<Query>>& queries);

    // Answers or handles the given queries in order.
    void execute_queries(const std::vector<std::shared_ptr<Query>>& queries) {
        do_execute_queries(queries);
    }
    void execute_queries(const std::shared_ptr<Query>& query) {
        do_execute_queries(std::vector{query});
    }
    // Answers the puppet's pending queries.
    void execute_queries() { do_execute_queries(std::nullopt); }

    // Whether the puppet, asked the query's question again, could answer it differently (a
    // person typing can; answers written in advance cannot). False unless the puppet says so.
    [[nodiscard]] virtual bool can_answer_again(const Query& /*query*/) const { return false; }

protected:
    // Absent queries mean the pending ones.
    virtual void do_execute_queries(
        const std::optional<std::vector<std::shared_ptr<Query>>>& queries) = 0;
};

}  // namespace tavri::dialogue
