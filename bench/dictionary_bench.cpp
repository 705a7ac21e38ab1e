// Field-name lookup as the caret report does it, against the plain scan of every row with a
// case-insensitive comparison that the index replaces.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"
#include "definitions/dictionary.h"
#include "definitions/field_name_table.h"

namespace {

using segvane::core::FieldNameRow;
using segvane::core::FieldNameRows;

// A mix of keys that match (in lower case, as a line typed by hand gives them) and keys that do
// not, spread over the whole table.
std::vector<std::string> Keys() {
    const auto rows = FieldNameRows();
    const std::size_t step = segvane::bench::Quick() ? 97 : 7;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < rows.size(); i += step) {
        std::string key(rows[i].key);
        std::ranges::transform(key, key.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        keys.push_back(key);
        keys.push_back(key + "9");
    }
    return keys;
}

bool EqualIgnoringLetterCase(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    return std::ranges::equal(a, b, {}, fold, fold);
}

std::string ScanRows(std::string_view key) {
    for (const FieldNameRow& row : FieldNameRows()) {
        if (EqualIgnoringLetterCase(row.key, key)) return std::string(row.name);
    }
    return {};
}

template <std::string (*Lookup)(std::string_view)>
void BM_Lookup(benchmark::State& state) {
    const std::vector<std::string> keys = Keys();
    for (auto _ : state) {
        for (const std::string& key : keys) benchmark::DoNotOptimize(Lookup(key));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

BENCHMARK(BM_Lookup<ScanRows>)->Name("ScanRows (baseline)");
BENCHMARK(BM_Lookup<segvane::core::LookupFieldName>)->Name("LookupFieldName");

}  // namespace

BENCHMARK_MAIN();
