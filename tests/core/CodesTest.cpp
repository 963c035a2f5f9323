#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"

namespace tessera {
namespace {

using namespace test;

using Convert = void (*)(int16_t*, int32_t);

TEST(Codes, EveryPermutationOfUpToEightCitiesRoundTrips)
{
    for (int32_t n = 1; n <= 8; ++n) {
        Row path = Identity(n);
        do {
            Row ordinal = path;
            EncodeOrdinal(ordinal.data(), n);
            Row rcd = path;
            EncodeRcd(rcd.data(), n);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(ordinal[i] >= 1 && ordinal[i] <= n - i) << "ordinal position " << i;
                ASSERT_TRUE(rcd[i] >= 1 && rcd[i] <= i + 1) << "RCD position " << i;
            }
            DecodeOrdinal(ordinal.data(), n);
            DecodeRcd(rcd.data(), n);
            ASSERT_EQ(ordinal, path);
            ASSERT_EQ(rcd, path);
        } while (std::next_permutation(path.begin(), path.end()));
    }
}

struct CodeExample {
    Row path;
    Row ordinal;
    Row rcd;
};

class CodeExamples : public ::testing::TestWithParam<CodeExample> {};

TEST_P(CodeExamples, EncodeAndDecode)
{
    const CodeExample& c = GetParam();
    const int32_t n = int32_t(c.path.size());
    const std::vector<std::pair<Convert, Convert>> codes = {{EncodeOrdinal, DecodeOrdinal},
                                                            {EncodeRcd, DecodeRcd}};
    const std::vector<Row> expected = {c.ordinal, c.rcd};
    for (size_t k = 0; k < codes.size(); ++k) {
        Row row = c.path;
        codes[k].first(row.data(), n);
        EXPECT_EQ(row, expected[k]);
        codes[k].second(row.data(), n);
        EXPECT_EQ(row, c.path);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeExamples,
                         ::testing::Values(CodeExample{{1, 2, 3}, {1, 1, 1}, {1, 2, 3}},
                                           CodeExample{{3, 1, 2}, {3, 1, 1}, {1, 1, 2}},
                                           CodeExample{{2, 3, 1}, {2, 2, 1}, {1, 1, 1}},
                                           CodeExample{{4, 3, 2, 1}, {4, 3, 2, 1}, {1, 2, 2, 1}},
                                           CodeExample{{2, 1, 4, 3}, {2, 1, 2, 1}, {1, 1, 3, 3}},
                                           CodeExample{Identity(7), Row(7, 1), Identity(7)}));

TEST(Codes, RcdDecoderTurnsAnyValuesIntoATour)
{
    const int32_t n = 4;
    Row code(n, 1);
    for (int combination = 0; combination < 256; ++combination) {
        for (int32_t i = 0, rest = combination; i < n; ++i, rest /= 4)
            code[i] = int16_t(1 + rest % 4);
        Row row = code;
        DecodeRcd(row.data(), n);
        ASSERT_TRUE(IsPermutation(row)) << "combination " << combination;
    }
}

TEST(Codes, EncodeAllAndDecodeAllFollowTheRepresentation)
{
    RunFixture f(Rectangle(), 2);
    f.SetRows({{3, 1, 2, 4}, {4, 3, 2, 1}});
    f.dane().Kodowanie = tessera::Representation::Rcd;
    f.pop().EncodeAll();
    EXPECT_EQ(f.GetRow(1), (Row{1, 2, 2, 1}));
    EngineProbe::DecodeAll(f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{3, 1, 2, 4}));
    EXPECT_EQ(f.GetRow(1), (Row{4, 3, 2, 1}));
    f.dane().Kodowanie = tessera::Representation::Path;
    f.pop().EncodeAll();
    EXPECT_EQ(f.GetRow(1), (Row{4, 3, 2, 1}));
}

struct ClassicMutationCase {
    const char* name;
    friend void PrintTo(const ClassicMutationCase& c, std::ostream* os) { *os << c.name; }
    int32_t kodowanie;
    Row before;
    std::vector<uint32_t> draws;  // after the probability draw: position, value
    Row after;
};

class ClassicMutation : public ::testing::TestWithParam<ClassicMutationCase> {};

TEST_P(ClassicMutation, WritesOnePlusADrawBelowTheRoomLeft)
{
    const ClassicMutationCase& c = GetParam();
    RunFixture f({{0, 0}, {100, 0}, {200, 50}, {100, 300}, {0, 200}}, 1);
    f.dane().Kodowanie = tessera::Representation{c.kodowanie};
    f.dane().Prawmutacji = 0.5;
    f.SetRow(0, c.before);
    std::vector<uint32_t> draws = {DrawBelow(0.5)};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    ScriptedRandom script(draws);
    Apply(MutateClassic, f.pop());
    EXPECT_EQ(f.GetRow(0), c.after);
    EXPECT_EQ(f.state().Mutationcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ClassicMutation,
    ::testing::Values(
        // At the last position the only value is 1, even for an RCD code.
        ClassicMutationCase{"LastPositionRcd", 2, {1, 2, 3, 4, 5}, {4, 77}, {1, 2, 3, 4, 1}},
        ClassicMutationCase{"LastPositionOrdinal", 1, {1, 1, 1, 1, 1}, {4, 77}, {1, 1, 1, 1, 1}},
        // Position 1 leaves room for 1..4: a draw of 2 writes 3.
        ClassicMutationCase{"InnerPosition", 1, {5, 1, 1, 1, 1}, {1, 2}, {5, 3, 1, 1, 1}},
        ClassicMutationCase{"FirstPositionRcd", 2, {1, 2, 3, 4, 5}, {0, 9}, {5, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
