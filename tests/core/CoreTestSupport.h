#pragma once
// Shared pieces of the core tests: a host that records what the engine tells the user
// interface, a run built from given cities, and small row helpers.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineProbe.h"
#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "problem/OperatorTypes.h"
#include "engine/Population.h"
#include "random/Random.h"
#include "host/UiHost.h"
#include "problem/Cities.h"
#include "run/RunState.h"

namespace tessera::test {

using Row = std::vector<int16_t>;

class RecordingHost : public UiHost {
public:
    struct Message {
        MessageKind kind;
        std::string text;
    };

    void ShowMessage(MessageKind kind, const std::string& text) override
    {
        messages.push_back({kind, text});
        calls.push_back("message");
    }
    void FatalError(const std::string& text) override
    {
        fatalErrors.push_back(text);
        calls.push_back("fatal");
    }
    void PopulationConstructed() override { ++populationsConstructed; }
    void GenerationDone(int64_t pokolenie) override
    {
        generations.push_back(pokolenie);
        calls.push_back("generation");
    }
    void RunTimeMeasured(double czas) override
    {
        runTimes.push_back(czas);
        calls.push_back("time");
    }
    void MutationProbabilityChanged(double prawmutacji) override
    {
        mutationProbabilities.push_back(prawmutacji);
        calls.push_back("mutation");
    }
    void ProcessPendingEvents() override
    {
        ++eventPasses;
        calls.push_back("events");
        if (onProcessPendingEvents)
            onProcessPendingEvents();
    }

    bool SetUpProgress(int64_t done, int64_t total) override
    {
        setUpProgress.emplace_back(done, total);
        if (stopSetUpAfterQuestions >= 0 && int64_t(setUpProgress.size()) > stopSetUpAfterQuestions)
            return false;
        return stopSetUpAt < 0 || done < stopSetUpAt;
    }

    std::vector<Message> messages;
    std::vector<std::string> fatalErrors;
    std::vector<int64_t> generations;
    std::vector<double> runTimes;
    std::vector<double> mutationProbabilities;
    std::vector<std::string> calls;
    int populationsConstructed = 0;
    int eventPasses = 0;
    std::vector<std::pair<int64_t, int64_t>> setUpProgress;  // done, total
    int64_t stopSetUpAt = -1;  // the step of the set-up after which it is asked to stop
    int64_t stopSetUpAfterQuestions = -1;  // or the number of questions after which it is
    // Runs inside ProcessPendingEvents, as a user's click would.
    std::function<void()> onProcessPendingEvents;
};

// A run over the given cities with their distances and a constructed population whose rows
// are all 0 until a test fills them.
class RunFixture {
public:
    RunFixture(std::vector<City> cities, int32_t individuals)
    {
        const int32_t n = int32_t(cities.size());
        run.Dane.Ilemiast = n;
        run.Dane.Ileosobnikow = individuals;
        run.Miasta = std::move(cities);
        run.Odleglosci.allocate(n);
        ComputeDistances(run.Miasta, run.Odleglosci, n);
        run.Populacja = std::make_unique<PopulacjaRec>(individuals, n, run.Context());
    }

    // The population, with the record as the test has set it: the fixture's record counts at
    // once, as if the run were set up again from it.
    PopulacjaRec& pop()
    {
        run.Populacja->ResolveRecord();
        return *run.Populacja;
    }
    // The population's fields by name, to set a state up or check one.
    EngineProbe::Fields state() { return pop(); }
    DaneRec& dane() { return run.Dane; }

    void SetRow(int32_t i, const Row& row) { std::copy(row.begin(), row.end(), state().Trasy[i]); }
    void SetRows(const std::vector<Row>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            SetRow(int32_t(i), rows[i]);
    }
    Row GetRow(int32_t i)
    {
        const std::span<const int16_t> row = pop().View().Row(i);
        return Row(row.begin(), row.end());
    }

    RecordingHost host;
    RunState run{host};
};

// Runs one operator over the population, as the driver does.
inline void Apply(OperatorStep op, PopulacjaRec& population)
{
    Breeding breeding(population);
    op(breeding);
}

inline bool IsPermutation(const int16_t* row, int32_t n)
{
    std::vector<bool> seen(size_t(n) + 1, false);
    for (int32_t k = 0; k < n; ++k) {
        if (row[k] < 1 || row[k] > n || seen[size_t(row[k])])
            return false;
        seen[size_t(row[k])] = true;
    }
    return true;
}
inline bool IsPermutation(const Row& row) { return IsPermutation(row.data(), int32_t(row.size())); }

inline Row Identity(int32_t n)
{
    Row row(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        row[size_t(k)] = int16_t(k + 1);
    return row;
}

// Raw values for the scripted source: a probability draw that passes any test above p, and
// one that reads exactly p (so fails a test with probability p).
inline uint32_t DrawBelow(double p) { return uint32_t(p * 1e7) - 1; }
inline uint32_t DrawAt(double p) { return uint32_t(p * 1e7 + 0.5); }
// Random01() reads exactly 1.0: no probability test passes.
constexpr uint32_t DrawOne = 10000000;

// Four corners of a 3 x 4 rectangle: 1 2 3 4 is 14 long, 1 2 4 3 is 16, 1 3 2 4 is 18.
inline std::vector<City> Rectangle() { return {{0, 0}, {3, 0}, {3, 4}, {0, 4}}; }

}  // namespace tessera::test
