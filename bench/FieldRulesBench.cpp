// The account forms check every keystroke; the e-mail check must stay far below the 250 ms a
// match may take, whatever is pasted into the field.
#include "ui/panels/FieldRules.h"

#include <benchmark/benchmark.h>

#include <string>

using Zentrel::Framework::UI::FieldRules;

namespace {

// A long address that matches.
void BM_EmailValid(benchmark::State& state) {
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)), 'a') + "@example.com";
    for (auto _ : state)
        benchmark::DoNotOptimize(FieldRules::ValidEmail(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EmailValid)->Arg(64)->Arg(100 * 1024)->Arg(1024 * 1024);

// The shape that makes a backtracking matcher run away: many at-sign-free pieces and dots with
// no valid end ("a.a.a. … a@").
void BM_EmailHostile(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "a.";
    text += "@@";
    for (auto _ : state)
        benchmark::DoNotOptimize(FieldRules::ValidEmail(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EmailHostile)->Arg(100 * 1024)->Arg(1024 * 1024);

void BM_Password(benchmark::State& state) {
    const std::string text = "Ω1" + std::string(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(FieldRules::ValidPassword(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Password)->Arg(16)->Arg(100 * 1024);

} // namespace

BENCHMARK_MAIN();
