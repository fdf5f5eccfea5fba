// Sorting a query memory by prerequisites, as done after every answered question. In a batch
// run the memory keeps the queries of every earlier song, so the sort must stay linear in the
// number of stored queries (reported as O(N)).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialogue/communicator.h"
#include "dialogue/puppet.h"
#include "dialogue/query_memory.h"
#include "dialogue/query_open.h"

namespace {

using namespace tavri::dialogue;

class BenchPuppet : public Puppet {
public:
    explicit BenchPuppet(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] std::string get_name() const override { return m_name; }
    [[nodiscard]] std::string get_locale() const override { return "en_US"; }
    [[nodiscard]] Communicator& communicator() override { return m_communicator; }

protected:
    void do_execute_queries(const std::optional<std::vector<QueryPtr>>&) override {}

private:
    std::string m_name;
    Communicator m_communicator{*this, "en_US"};
};

// Songs of 20 questions, each question waiting for the two before it, stored newest first.
std::vector<QueryPtr> song_queries(BenchPuppet& maker, BenchPuppet& player, std::size_t count) {
    std::vector<QueryPtr> queries;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<QueryPtr> prerequisites;
        for (std::size_t back = 1; back <= 2 && back <= i % 20; ++back) {
            prerequisites.push_back(queries[i - back]);
        }
        queries.push_back(Query::create<QueryOpen>({.name = "q" + std::to_string(i),
                                                    .sender = maker,
                                                    .recipient = player,
                                                    .question = "Question",
                                                    .reply_type = ReplyType::TEXT,
                                                    .prerequisites = std::move(prerequisites)}));
    }
    return {queries.rbegin(), queries.rend()};
}

void BM_TopologicalSort(benchmark::State& state) {
    BenchPuppet maker("maker");
    BenchPuppet player("player");
    const std::vector<QueryPtr> queries =
        song_queries(maker, player, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QueryMemory memory(&player);
        memory.store(queries);
        state.ResumeTiming();
        benchmark::DoNotOptimize(memory.topological_sort());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TopologicalSort)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
