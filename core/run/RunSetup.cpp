#include "run/RunSetup.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "problem/Choices.h"
#include "problem/CityFile.h"
#include "problem/Format.h"
#include "problem/Tsplib.h"

namespace tessera {

PresetCities PresetFromInstance(const TsplibInstance& instance)
{
    return PresetCities{PlaneCities(instance.points, instance.metric), instance.metric, instance.points};
}

void FreeRun(RunState& run)
{
    FreeTables(run.Miasta, run.Odleglosci);
    run.Populacja.reset();
    run.metric = Metric::Plane;
    run.points.clear();
    run.optimum = 0.0;
    run.optimumSource.clear();
    run.optimalTour.clear();
}

namespace {

bool BuildPopulation(RunState& run)
{
    const DaneRec& dane = run.Dane;
    try {
        run.Populacja = std::make_unique<PopulacjaRec>(dane.Ileosobnikow, dane.Ilemiast, run.Context());
    } catch (const std::bad_alloc&) {
        run.Populacja.reset();
        run.host->ShowMessage(MessageKind::Fault, "Brak pamięci 9574");
        return false;
    }
    return run.Populacja->Valid();
}

bool PointsCoincide(std::vector<Point> points)
{
    const auto before = [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(points.begin(), points.end(), before);
    return std::adjacent_find(points.begin(), points.end(), [](Point a, Point b) { return a.x == b.x && a.y == b.y; })
        != points.end();
}

void WarnIfDoubled(RunState& run)
{
    const bool doubled = run.metric == Metric::Plane ? CheckDuplicates(run.Miasta, run.Dane.Ilemiast, false, *run.random)
                                                     : PointsCoincide(run.points);
    if (doubled)
        run.host->ShowMessage(MessageKind::Warning, "Cities co-ordinates are doubled!");
}

bool UsePreset(RunState& run, const PresetCities& preset)
{
    if (preset.miasta.size() != run.Miasta.size()) {
        run.host->ShowMessage(MessageKind::Error,
                              Format("%zu preset cities for a run of %zu", preset.miasta.size(), run.Miasta.size()));
        return false;
    }
    run.Miasta = preset.miasta;
    run.metric = preset.metric;
    run.points = preset.points;
    return true;
}

// A TSPLIB instance must hold exactly the cities the run was set up for.
bool UseInstance(RunState& run, const std::string& text)
{
    const TsplibRead<TsplibInstance> read = ReadTsplibText(text, run.Dane.Plikmiast);
    if (!read.ok()) {
        run.host->ShowMessage(MessageKind::Error, read.error);
        return false;
    }
    return UsePreset(run, PresetFromInstance(read.value));
}

bool ReadCities(RunState& run)
{
    const DaneRec& dane = run.Dane;
    // A device or FIFO is refused before it is opened: it could block the set-up for ever.
    const FileContent content = ReadRegularFile(dane.Plikmiast);
    if (content.ok() && LooksLikeTsplib(content.value))
        return UseInstance(run, content.value);
    const CityFileResult read = content.ok() ? ReadCityText(content.value, &run.Miasta) : CityFileResult{};
    if (!read.conversionError.empty()) {
        run.host->ShowMessage(MessageKind::Error, read.conversionError);
        return false;
    }
    if (read.count == 0) {
        run.host->FatalError("File Error *.mst");
        return false;
    }
    return true;
}

// Random cities are repaired silently; file cities that coincide are only reported.
bool MakeCities(RunState& run, const PresetCities* preset)
{
    const DaneRec& dane = run.Dane;
    run.metric = Metric::Plane;
    run.points.clear();
    if (preset != nullptr) {
        if (!UsePreset(run, *preset))
            return false;
    } else if (dane.Zrdanych == DataSource::Random) {
        RandomCities(run.Miasta, dane.Ilemiast, *run.random);
        CheckDuplicates(run.Miasta, dane.Ilemiast, true, *run.random);
        return true;
    } else if (!ReadCities(run)) {
        return false;
    }
    WarnIfDoubled(run);
    return true;
}

// Above DistanceTableCacheLimit cities there is no table: distances come from the co-ordinates.
void MakeDistances(RunState& run)
{
    if (run.Odleglosci.empty())
        return;
    if (run.metric == Metric::Plane) {
        ComputeDistances(run.Miasta, run.Odleglosci, run.Dane.Ilemiast);
        return;
    }
    for (int32_t i = 1; i < run.Dane.Ilemiast; ++i)
        for (int32_t j = 0; j < i; ++j)
            run.Odleglosci.at(i, j) = float(TsplibDistance(run.metric, run.points[size_t(i)], run.points[size_t(j)]));
}

// The EAX GA makes its own first population; the classic GA's first tours come from the
// record's choice, improved by 2-opt and Or-opt where it says so.
bool MakeFirstTours(PopulacjaRec& populacja, const DaneRec& dane)
{
    if (dane.algorithm == Algorithm::Eax)
        return populacja.StartEax();
    const bool closest = dane.Inittrasy == InitialTours::ClosestNeighbour
                         || dane.Inittrasy == InitialTours::ClosestNeighbourImproved;
    const bool improved = dane.Inittrasy == InitialTours::RandomImproved
                          || dane.Inittrasy == InitialTours::ClosestNeighbourImproved;
    if (!(closest ? populacja.InitClosestNeighbour() : populacja.InitRandomTours()))
        return false;
    if (improved && !populacja.ImproveFirstTours())
        return false;
    populacja.Evaluate();
    return true;
}

// A run whose tables do not fit is refused before any is allocated: allocated, they would
// push the machine into swapping for minutes before failing, or end the program.
bool TablesFit(RunState& run)
{
    const DaneRec& dane = run.Dane;
    const RunTableSizes sizes = RunTableBytes(dane.Ileosobnikow, dane.Ilemiast);
    const double available = MemoryForRuns();
    if (sizes.total() <= available)
        return true;
    run.host->ShowMessage(MessageKind::Error,
                          Format("A run of %d individuals on %d cities needs about %.2f GB (tours %.2f GB, distances %.2f GB, "
                                 "measures %.2f GB); this machine gives the program %.2f GB.",
                                 dane.Ileosobnikow, dane.Ilemiast, sizes.total() / 1e9, sizes.tours / 1e9,
                                 sizes.distances / 1e9, sizes.measures / 1e9, available / 1e9));
    return false;
}

}  // namespace

RunTableSizes RunTableBytes(int32_t individuals, int32_t cities)
{
    RunTableSizes sizes;
    // The tours of this generation and of the next one, the elite and the best so far.
    sizes.tours = (2.0 * individuals + 2.0) * cities * sizeof(int16_t);
    // Lengths, fitness, selection shares and draws, offspring counts and measuring marks.
    sizes.measures = 96.0 * individuals + 32.0 * cities;
    sizes.distances = KeepsDistanceTable(cities) ? double(cities) * (cities - 1) / 2 * sizeof(float) : 0.0;
    return sizes;
}

double MemoryForRuns()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    double memory = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 1e300;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory = std::min(memory, double(limit.rlim_cur));
    return memory;
}

bool BuildRun(RunState& run, const PresetCities* preset)
{
    const DaneRec& dane = run.Dane;
    // The core's own door: a record the form or tessera-run would refuse is refused here too,
    // in their words, so no caller starts a run that cannot be.
    if (const DaneProblem problem = CheckSettings(dane); !problem.ok()) {
        FreeRun(run);
        run.host->ShowMessage(MessageKind::Error, problem.message);
        return false;
    }
    if (!TablesFit(run))
        return false;
    if (!AllocateTables(run.Miasta, run.Odleglosci, dane.Ilemiast, *run.host))
        return false;
    if (!run.Populacja && !BuildPopulation(run)) {
        FreeRun(run);
        return false;
    }
    // The run takes the record's choices now, once: what the record says later counts from the
    // next set-up on.
    run.Populacja->ResolveRecord();
    if (!MakeCities(run, preset)) {
        FreeRun(run);
        return false;
    }
    MakeDistances(run);
    if (!MakeFirstTours(*run.Populacja, dane)) {
        FreeRun(run);
        return false;
    }
    return true;
}

void FindOptimum(RunState& run)
{
    run.optimum = 0.0;
    run.optimumSource.clear();
    run.optimalTour.clear();
    if (run.Dane.bestKnownLength > 0.0) {
        run.optimum = run.Dane.bestKnownLength;
        run.optimumSource = "entered";
        return;
    }
    if (run.metric == Metric::Plane || run.Dane.Zrdanych != DataSource::File)
        return;
    TsplibRead<std::vector<int32_t>> optimal = OptimalTour(run.Dane.Plikmiast, run.points.size());
    if (!optimal.ok()) {
        run.optimumSource = optimal.error;
        return;
    }
    const double length = optimal.value.empty() ? 0.0 : double(TsplibTourLength(run.metric, run.points, optimal.value));
    if (length > 0.0) {
        run.optimum = length;
        run.optimumSource = OptimalTourPath(run.Dane.Plikmiast);
        // Kept for its edges, which the tour window and the log set against the best tour.
        run.optimalTour = std::move(optimal.value);
    }
}

SetUpSeed::SetUpSeed(RunState& run, int32_t trial) : source_(*run.random), before_(source_.FixedClockSeed())
{
    const DaneRec& dane = run.Dane;
    // Trials of a series follow on from the first one's seed, as tessera-run's do, so the first
    // seed alone repeats the whole series.
    const uint32_t first = dane.fixedSeed ? dane.seed : trial > 0 ? run.firstTrialSeed : source_.ClockSeedNow();
    const uint32_t seed = first + uint32_t(trial);
    run.firstTrialSeed = first;
    source_.FixClockSeed(seed);
    source_.Seed(seed);
    run.seed = seed;
    run.seedFixed = dane.fixedSeed;
}

SetUpSeed::~SetUpSeed()
{
    source_.FixClockSeed(before_);
}

}  // namespace tessera
