#include "oracle/Oracle.h"

#include <algorithm>
#include <cmath>

#include "random/Random.h"

using tessera::Random01;
using tessera::RandomInt;

namespace oracle {

Population::Population(const tessera::DaneRec& dane, const tessera::CityTable& miasta)
    : Dane(dane), Ileosobnikow(dane.Ileosobnikow), Ilemiast(dane.Ilemiast)
{
    const int32_t n = Ilemiast;
    Odleglosci.resize(n);
    for (int32_t i = 1; i < n; ++i) {
        Odleglosci[i].resize(i);
        for (int32_t j = 0; j < i; ++j) {
            int32_t dx = miasta[i].x - miasta[j].x;
            int32_t dy = miasta[i].y - miasta[j].y;
            int32_t s = dx * dx + dy * dy;
            Odleglosci[i][j] = float(std::sqrt(double(s)));
        }
    }
    Trasy.assign(Ileosobnikow, Row(n, 0));
    Nowetrasy.assign(Ileosobnikow, Row(n, 0));
    Elita.assign(n, 0);
    Bestsofar.assign(n, 0);
    Length.assign(Ileosobnikow, 0);
    Fitness.assign(Ileosobnikow, 0);
    Rfitness.assign(Ileosobnikow, 0);
    Sumrfitness.assign(Ileosobnikow, 0);
    Lot.assign(Ileosobnikow, 0);
}

float Population::Dist(int32_t a, int32_t b) const
{
    if (a > b)
        return Odleglosci[a - 1][b - 1];
    return Odleglosci[b - 1][a - 1];
}

double Population::TourLength(int32_t i) const
{
    const Row& T = Trasy[i];
    double sum = 0.0;
    for (int32_t k = 0; k <= Ilemiast - 2; ++k)
        sum = sum + Dist(T[k], T[k + 1]);
    sum = sum + Dist(T[Ilemiast - 1], T[0]);
    return sum;
}

void Population::InitRandomTours()
{
    tessera::SeedFromClock();
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        Row L(Ilemiast);
        for (int32_t c = 0; c < Ilemiast; ++c)
            L[c] = int16_t(c + 1);
        int32_t count = Ilemiast;
        for (int32_t j = 0; j < Ilemiast; ++j) {
            int32_t k = RandomInt(count);
            Trasy[i][j] = L[k];
            for (int32_t m = k; m < count - 1; ++m)
                L[m] = L[m + 1];
            count = count - 1;
        }
    }
    EncodeAll();
}

void Population::InitClosestNeighbour()
{
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        Row L(Ilemiast);
        for (int32_t c = 0; c < Ilemiast; ++c)
            L[c] = int16_t(c + 1);
        int32_t count = Ilemiast;
        int32_t k = RandomInt(count);
        int16_t current = L[k];
        Trasy[i][0] = current;
        for (int32_t m = k; m < count - 1; ++m)
            L[m] = L[m + 1];
        count--;
        for (int32_t j = 1; j < Ilemiast; ++j) {
            int32_t kept = 0;
            for (int32_t m = 1; m < count; ++m)
                if (Dist(current, L[m]) < Dist(current, L[kept]))
                    kept = m;
            current = L[kept];
            Trasy[i][j] = current;
            for (int32_t m = kept; m < count - 1; ++m)
                L[m] = L[m + 1];
            count--;
        }
    }
    EncodeAll();
}

void Population::Evaluate()
{
    int32_t N = Ileosobnikow;
    sumfitness = 0.0;
    Meanfitness = 0.0;
    Warfitness = 0.0;
    DecodeAll();
    float sum = 0;
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -1.0f;
    for (int32_t i = 0; i < N; ++i) {
        float L = float(TourLength(i));
        Length[i] = L;
        sum = sum + L;
        if (L < minimum) {
            minimum = L;
            thebest = i;
        }
        if (L > maximum) {
            maximum = L;
            theworst = i;
        }
    }
    Meanlength = double(sum) / N;
    EncodeAll();
    if (Length[thebest] < Bestlength) {
        Pokoleniepopr = Pokolenie;
        Bestlength = Length[thebest];
        Bestsofar = Trasy[thebest];
    }
    for (int32_t i = 0; i < N; ++i) {
        if (Index(Dane.Typfitness) == 0)
            Fitness[i] = 10000000.0 / Length[i];
        if (Index(Dane.Typfitness) == 1)
            Fitness[i] = Length[theworst] / Length[i];
    }
    if (Dane.czyscalefitness)
        ScaleFitness();
    for (int32_t i = 0; i < N; ++i)
        sumfitness = sumfitness + Fitness[i];
    Meanfitness = sumfitness / N;
    if (sumfitness != 0.0) {
        for (int32_t i = 0; i < N; ++i) {
            Rfitness[i] = Fitness[i] / sumfitness;
            Warfitness = Warfitness + (Meanfitness - Fitness[i]) * (Meanfitness - Fitness[i]);
        }
    }
    Warfitness = Warfitness / N;
    Sumrfitness[0] = Rfitness[0];
    for (int32_t i = 1; i < N; ++i)
        Sumrfitness[i] = Sumrfitness[i - 1] + Rfitness[i];
    if (Dane.czyzmiennamutacja) {
        ComputeDiversity();
        Dane.Prawmutacji = 1.0 - Diversity;
    }
    for (int32_t i = 0; i < N; ++i)
        Lot[i] = 0;
    for (int32_t draw = 0; draw < N; ++draw) {
        float r = float(RandomInt(100000001) * 1e-8);
        int32_t chosen = N - 1;
        for (int32_t k = 0; k < N; ++k) {
            if (r < Sumrfitness[k]) {
                chosen = k;
                break;
            }
        }
        Lot[chosen]++;
    }
    if (Pokolenie == 0)
        Startlength = Length[thebest];
    if (Startlength != 0)
        Improvement = (Startlength - Length[thebest]) / Startlength * 100;
    else
        Improvement = 0;
}

void Population::ScaleFitness()
{
    int32_t N = Ileosobnikow;
    double C = 2.0, sum = 0, mn = 2147483647.0, mx = 0.0, a = 0, b = 0, delta = 0;
    for (int32_t i = 0; i < N; ++i) {
        sum = sum + Fitness[i];
        if (Fitness[i] < mn)
            mn = Fitness[i];
        if (Fitness[i] > mx)
            mx = Fitness[i];
    }
    double mean = sum / N;
    if (mn > (C * mean - mx) / (C - 1)) {
        delta = mx - mean;
        if (delta != 0) {
            a = (C - 1) * mean / delta;
            b = mean * (mx - C * mean) / delta;
        }
    } else {
        delta = mean - mn;
        if (delta != 0) {
            a = mean / delta;
            b = -mn * mean / delta;
        }
    }
    if (delta == 0)
        return;
    for (int32_t i = 0; i < N; ++i) {
        Fitness[i] = a * Fitness[i] + b;
        if (!(Fitness[i] > 0))
            Fitness[i] = 2.2250738585072014e-308;
    }
}

void Population::ComputeDiversity()
{
    std::vector<double> W = Length;
    int32_t count = 0;
    for (int32_t j = 0; j < Ileosobnikow; ++j) {
        if (W[j] == -1.0)
            continue;
        for (int32_t k = j + 1; k < Ileosobnikow; ++k)
            if (W[k] == W[j])
                W[k] = -1.0;
        count++;
    }
    Diversity = double(count) / Ileosobnikow;
}

void Population::Reproduce()
{
    int32_t i = 0;
    for (int32_t j = 0; j < Ileosobnikow; ++j)
        for (int32_t c = 0; c < Lot[j]; ++c)
            Nowetrasy[i++] = Trasy[j];
    std::swap(Trasy, Nowetrasy);
}

void Population::DrawParents(int32_t& a, int32_t& b) const
{
    do {
        a = RandomInt(Ileosobnikow);
        b = RandomInt(Ileosobnikow);
    } while (a == b);
}

void Population::DrawCuts(int32_t& lo, int32_t& hi) const
{
    int32_t n = Ilemiast, c1, c2;
    do {
        c1 = RandomInt(n + 1);
        c2 = RandomInt(n + 1);
    } while (c1 == c2 || (c1 == 0 && c2 == n) || (c1 == n && c2 == 0));
    lo = c1 < c2 ? c1 : c2;
    hi = c1 < c2 ? c2 : c1;
}

static int32_t PositionOf(const Row& row, int16_t v)
{
    for (int32_t k = 0; k < int32_t(row.size()); ++k)
        if (row[k] == v)
            return k;
    return -1;
}

static bool InRange(const Row& row, int32_t lo, int32_t hi, int16_t v)
{
    for (int32_t k = lo; k < hi; ++k)
        if (row[k] == v)
            return true;
    return false;
}

void Population::CrossoverOX()
{
    int32_t n = Ilemiast;
    Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < Ileosobnikow / 2; ++attempt) {
        if (!(Random01() < Dane.Prawkrzyz))
            continue;
        Crossingcnt++;
        int32_t a, b, lo, hi;
        DrawParents(a, b);
        DrawCuts(lo, hi);
        Row P1 = Trasy[a], P2 = Trasy[b], C1 = P1, C2 = P2;
        int32_t w = hi % n;
        for (int32_t s = 0; s < n; ++s) {
            int16_t v = P2[(hi + s) % n];
            if (!InRange(P1, lo, hi, v)) {
                C1[w] = v;
                w = (w + 1) % n;
            }
        }
        w = hi % n;
        for (int32_t s = 0; s < n; ++s) {
            int16_t v = P1[(hi + s) % n];
            if (!InRange(P2, lo, hi, v)) {
                C2[w] = v;
                w = (w + 1) % n;
            }
        }
        if (Index(Dane.Typoptymal) == 1)
            BestTwoOfFour(C1, C2, P1, P2);
        Trasy[a] = C1;
        Trasy[b] = C2;
    }
}

void Population::CrossoverCX()
{
    int32_t n = Ilemiast;
    Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < Ileosobnikow / 2; ++attempt) {
        if (!(Random01() < Dane.Prawkrzyz))
            continue;
        Crossingcnt++;
        int32_t a, b;
        DrawParents(a, b);
        Row P1 = Trasy[a], P2 = Trasy[b], C1(n, 0), C2(n, 0);
        C1[0] = P1[0];
        int32_t k = 0;
        for (;;) {
            int32_t j = PositionOf(P1, P2[k]);
            if (C1[j] != 0)
                break;
            C1[j] = P1[j];
            k = j;
        }
        for (int32_t p = 0; p < n; ++p)
            if (C1[p] == 0)
                C1[p] = P2[p];
        C2[0] = P2[0];
        k = 0;
        for (;;) {
            int32_t j = PositionOf(P2, P1[k]);
            if (C2[j] != 0)
                break;
            C2[j] = P2[j];
            k = j;
        }
        for (int32_t p = 0; p < n; ++p)
            if (C2[p] == 0)
                C2[p] = P1[p];
        if (Index(Dane.Typoptymal) == 1)
            BestTwoOfFour(C1, C2, P1, P2);
        Trasy[a] = C1;
        Trasy[b] = C2;
    }
}

void Population::CrossoverPMX()
{
    int32_t n = Ilemiast;
    Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < Ileosobnikow / 2; ++attempt) {
        if (!(Random01() < Dane.Prawkrzyz))
            continue;
        Crossingcnt++;
        int32_t a, b, lo, hi;
        DrawParents(a, b);
        DrawCuts(lo, hi);
        Row P1 = Trasy[a], P2 = Trasy[b], C1(n, 0), C2(n, 0);
        for (int32_t k = lo; k < hi; ++k) {
            C1[k] = P2[k];
            C2[k] = P1[k];
        }
        for (int32_t k = 0; k < n; ++k)
            if ((k < lo || k >= hi) && PositionOf(C1, P1[k]) < 0)
                C1[k] = P1[k];
        for (int32_t k = 0; k < n; ++k)
            if ((k < lo || k >= hi) && PositionOf(C2, P2[k]) < 0)
                C2[k] = P2[k];
        for (int32_t k = 0; k < n; ++k) {
            if (C1[k] != 0)
                continue;
            int16_t v = P1[k];
            int32_t j;
            while ((j = PositionOf(C1, v)) >= 0)
                v = C2[j];
            C1[k] = v;
        }
        for (int32_t k = 0; k < n; ++k) {
            if (C2[k] != 0)
                continue;
            int16_t v = P2[k];
            int32_t j;
            while ((j = PositionOf(C2, v)) >= 0)
                v = C1[j];
            C2[k] = v;
        }
        if (Index(Dane.Typoptymal) == 1)
            BestTwoOfFour(C1, C2, P1, P2);
        Trasy[a] = C1;
        Trasy[b] = C2;
    }
}

void Population::CrossoverHeuristic()
{
    const double Largest = std::numeric_limits<double>::max();
    int32_t n = Ilemiast;
    Crossingcnt = 0;
    std::vector<std::vector<int16_t>> nb(n + 1, std::vector<int16_t>(4, 0));
    std::vector<std::vector<double>> dd(n + 1, std::vector<double>(4, 0));
    for (int32_t attempt = 0; attempt < Ileosobnikow; ++attempt) {
        if (!(Random01() < Dane.Prawkrzyz))
            continue;
        Crossingcnt++;
        int32_t a, b;
        DrawParents(a, b);
        Row P1 = Trasy[a], P2 = Trasy[b], child(n, 0);
        for (int32_t k = 0; k < n; ++k) {
            nb[P1[k]][0] = k == 0 ? P1[n - 1] : P1[k - 1];
            nb[P1[k]][1] = k == n - 1 ? P1[0] : P1[k + 1];
            nb[P2[k]][2] = k == 0 ? P2[n - 1] : P2[k - 1];
            nb[P2[k]][3] = k == n - 1 ? P2[0] : P2[k + 1];
        }
        for (int32_t c = 1; c <= n; ++c)
            for (int l = 0; l < 3; ++l)
                for (int m = l + 1; m < 4; ++m)
                    if (nb[c][m] == nb[c][l])
                        nb[c][m] = 0;
        for (int32_t c = 1; c <= n; ++c)
            for (int l = 0; l < 4; ++l)
                dd[c][l] = nb[c][l] != 0 ? double(Dist(c, nb[c][l])) : Largest;
        auto remove = [&](int16_t city) {
            for (int32_t c = 1; c <= n; ++c)
                for (int l = 0; l < 4; ++l)
                    if (nb[c][l] == city) {
                        nb[c][l] = 0;
                        dd[c][l] = Largest;
                    }
        };
        int16_t current = P1[RandomInt(n)];
        child[0] = current;
        remove(current);
        for (int32_t i = 1; i < n; ++i) {
            int best = 0;
            for (int l = 1; l < 4; ++l)
                if (dd[current][l] < dd[current][best])
                    best = l;
            int16_t next = 0;
            if (dd[current][best] < Largest) {
                next = nb[current][best];
            } else {
                for (int32_t c = 1; c <= n && next == 0; ++c)
                    for (int l = 0; l < 4 && next == 0; ++l)
                        if (nb[c][l] != 0)
                            next = nb[c][l];
            }
            remove(next);
            child[i] = next;
            current = next;
        }
        Trasy[a] = child;
    }
}

void Population::BestTwoOfFour(Row& c1, Row& c2, const Row& p1, const Row& p2) const
{
    int32_t n = Ilemiast;
    auto measure = [&](const Row& r) {
        float s = 0;
        for (int32_t k = 0; k < n - 1; ++k)
            s = s + Dist(r[k], r[k + 1]);
        s = s + Dist(r[n - 1], r[0]);
        return s;
    };
    int32_t number[4] = {1, 2, 3, 4};
    double length[4] = {measure(c1), measure(c2), measure(p1), measure(p2)};
    // insertion sort keeps equal lengths in their order
    for (int i = 1; i < 4; ++i)
        for (int j = i; j > 0 && length[j] < length[j - 1]; --j) {
            std::swap(length[j], length[j - 1]);
            std::swap(number[j], number[j - 1]);
        }
    Row saved = c1;
    if (number[0] == 2)
        c1 = c2;
    if (number[0] == 3)
        c1 = p1;
    if (number[0] == 4)
        c1 = p2;
    if (number[1] == 1)
        c2 = saved;
    if (number[1] == 3)
        c2 = p1;
    if (number[1] == 4)
        c2 = p2;
}

void EncodeOrdinal(Row& row)
{
    int32_t n = int32_t(row.size());
    Row L(n);
    for (int32_t c = 0; c < n; ++c)
        L[c] = int16_t(c + 1);
    int32_t count = n;
    for (int32_t i = 0; i < n; ++i) {
        int32_t k = 0;
        while (L[k] != row[i])
            k++;
        row[i] = int16_t(k + 1);
        for (int32_t m = k; m < count - 1; ++m)
            L[m] = L[m + 1];
        count--;
    }
}

void DecodeOrdinal(Row& row)
{
    int32_t n = int32_t(row.size());
    Row L(n);
    for (int32_t c = 0; c < n; ++c)
        L[c] = int16_t(c + 1);
    int32_t count = n;
    for (int32_t i = 0; i < n; ++i) {
        int32_t k = row[i] - 1;
        row[i] = L[k];
        for (int32_t m = k; m < count - 1; ++m)
            L[m] = L[m + 1];
        count--;
    }
}

void EncodeRcd(Row& T)
{
    int32_t n = int32_t(T.size());
    Row code(n);
    for (int32_t i = n; i >= 1; --i) {
        int32_t a = PositionOf(T, int16_t(i));
        code[i - 1] = T[i - 1];
        std::swap(T[a], T[i - 1]);
    }
    T = code;
}

void DecodeRcd(Row& row)
{
    int32_t n = int32_t(row.size());
    Row P(n);
    for (int32_t c = 0; c < n; ++c)
        P[c] = int16_t(c + 1);
    for (int32_t i = n; i >= 1; --i)
        if (row[i - 1] != i)
            std::swap(P[row[i - 1] - 1], P[i - 1]);
    row = P;
}

void Population::Encode(Row& row) const
{
    if (Index(Dane.Kodowanie) == 1)
        EncodeOrdinal(row);
    if (Index(Dane.Kodowanie) == 2)
        EncodeRcd(row);
}

void Population::Decode(Row& row) const
{
    if (Index(Dane.Kodowanie) == 1)
        DecodeOrdinal(row);
    if (Index(Dane.Kodowanie) == 2)
        DecodeRcd(row);
}

void Population::EncodeAll()
{
    for (Row& row : Trasy)
        Encode(row);
}

void Population::DecodeAll()
{
    for (Row& row : Trasy)
        Decode(row);
}

void Population::CrossoverClassic()
{
    int32_t n = Ilemiast;
    Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < Ileosobnikow / 2; ++attempt) {
        if (!(Random01() < Dane.Prawkrzyz))
            continue;
        Crossingcnt++;
        int32_t a, b, c;
        DrawParents(a, b);
        do {
            c = RandomInt(n + 1);
        } while (c == 0 || c == n);
        Row R = Trasy[a], S = Trasy[b];
        for (int32_t k = c; k < n; ++k)
            std::swap(R[k], S[k]);
        if (Index(Dane.Typoptymal) == 1) {
            Decode(R);
            Decode(S);
            Decode(Trasy[a]);
            Decode(Trasy[b]);
            BestTwoOfFour(R, S, Trasy[a], Trasy[b]);
            Encode(R);
            Encode(S);
            Encode(Trasy[a]);
            Encode(Trasy[b]);
        }
        Trasy[a] = R;
        Trasy[b] = S;
    }
}

void Population::MutateClassic()
{
    Mutationcnt = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (Random01() < Dane.Prawmutacji) {
            Mutationcnt++;
            int32_t p = RandomInt(Ilemiast);
            Trasy[i][p] = int16_t(1 + RandomInt(Ilemiast - p));
        }
    }
}

void Population::MutateInversion()
{
    Mutationcnt = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (!(Random01() < Dane.Prawmutacji))
            continue;
        Mutationcnt++;
        int32_t lo, hi;
        DrawCuts(lo, hi);
        Row W = Trasy[i];
        for (int32_t k = 0; k < hi - lo; ++k)
            Trasy[i][lo + k] = W[hi - 1 - k];
    }
}

void Population::MutateTransposition()
{
    Mutationcnt = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (Random01() < Dane.Prawmutacji) {
            int32_t p = RandomInt(Ilemiast), q = RandomInt(Ilemiast);
            std::swap(Trasy[i][p], Trasy[i][q]);
            Mutationcnt++;
        }
    }
}

void Population::Run(uint8_t step)
{
    int32_t calls = 0;
    czystop = 0;
    for (;;) {
        Pokolenie++;
        calls++;
        Elita = Trasy[thebest];
        if (Dane.czyselekcja)
            Reproduce();
        if (Index(Dane.Kodowanie) == 0) {
            if (Dane.czykrzyz) {
                if (Index(Dane.Typkrzyz) == 0) CrossoverOX();
                if (Index(Dane.Typkrzyz) == 1) CrossoverCX();
                if (Index(Dane.Typkrzyz) == 2) CrossoverPMX();
                if (Index(Dane.Typkrzyz) == 3) CrossoverHeuristic();
            }
            if (Dane.czymutacja) {
                if (Index(Dane.Typmutacji) == 0) MutateInversion();
                if (Index(Dane.Typmutacji) == 1) MutateTransposition();
            }
        } else {
            if (Dane.czykrzyz && Index(Dane.Typkrzyz) == 0)
                CrossoverClassic();
            if (Dane.czymutacja && Index(Dane.Typmutacji) == 0)
                MutateClassic();
        }
        if (Dane.czypodmiana)
            Trasy[Ileosobnikow - 1] = Elita;
        Evaluate();
        if (Index(Dane.Warwstrzymania) == 0 && Dane.Ilepokolen <= calls)
            break;
        if (Index(Dane.Warwstrzymania) == 1 && Pokolenie - Pokoleniepopr >= Dane.Ilepokolenbezpopr)
            break;
        if (czystop == 1 || step == 1)
            break;
    }
    if (Index(Dane.Warwstrzymania) == 1 && czystop == 0)
        Pokoleniepopr = Pokolenie;
}

}  // namespace oracle
