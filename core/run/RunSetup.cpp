#include "run/RunSetup.h"

#include <new>

#include "problem/CityFile.h"

namespace tessera {

void FreeRun(RunState& run)
{
    FreeTables(run.Miasta, run.Odleglosci);
    run.Populacja.reset();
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

// Random cities are repaired silently; file cities that coincide are only reported.
bool MakeCities(RunState& run)
{
    const DaneRec& dane = run.Dane;
    if (dane.Zrdanych == DataSource::Random) {
        RandomCities(run.Miasta, dane.Ilemiast, *run.random);
        CheckDuplicates(run.Miasta, dane.Ilemiast, true, *run.random);
        return true;
    }
    const CityFileResult read = ReadCityFile(dane.Plikmiast, &run.Miasta);
    if (!read.conversionError.empty()) {
        run.host->ShowMessage(MessageKind::Error, read.conversionError);
        return false;
    }
    if (read.count == 0) {
        run.host->FatalError("File Error *.mst");
        return false;
    }
    if (CheckDuplicates(run.Miasta, dane.Ilemiast, false))
        run.host->ShowMessage(MessageKind::Warning, "Cities co-ordinates are doubled!");
    return true;
}

}  // namespace

bool BuildRun(RunState& run)
{
    const DaneRec& dane = run.Dane;
    if (!AllocateTables(run.Miasta, run.Odleglosci, dane.Ilemiast, *run.host))
        return false;
    if (!run.Populacja && !BuildPopulation(run)) {
        FreeRun(run);
        return false;
    }
    if (!MakeCities(run)) {
        FreeRun(run);
        return false;
    }
    ComputeDistances(run.Miasta, run.Odleglosci, dane.Ilemiast);
    if (dane.Inittrasy != InitialTours::Random)
        run.Populacja->InitClosestNeighbour();
    else
        run.Populacja->InitRandomTours();
    run.Populacja->Evaluate();
    return true;
}

}  // namespace tessera
