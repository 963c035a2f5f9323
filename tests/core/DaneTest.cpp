#include <gtest/gtest.h>

#include "problem/Dane.h"

namespace tessera {
namespace {

TEST(Dane, FreshRecordHoldsTheStartingChoices)
{
    const DaneRec d;
    EXPECT_EQ(tessera::Index(d.Kodowanie), 0);
    EXPECT_EQ(tessera::Index(d.Typkrzyz), 0);
    EXPECT_EQ(d.Prawkrzyz, 0.6);
    EXPECT_EQ(tessera::Index(d.Typmutacji), 0);
    EXPECT_EQ(d.Prawmutacji, 0.1);
    EXPECT_EQ(tessera::Index(d.Typfitness), 0);
    EXPECT_EQ(tessera::Index(d.Typoptymal), 0);
    EXPECT_EQ(tessera::Index(d.Zrdanych), 0);
    EXPECT_EQ(d.Ilemiast, 10);
    EXPECT_EQ(d.Ileosobnikow, 10);
    EXPECT_EQ(tessera::Index(d.Inittrasy), 0);
    EXPECT_EQ(tessera::Index(d.Warwstrzymania), 1);
    EXPECT_EQ(d.Ilepokolen, 100);
    EXPECT_EQ(d.Ilepokolenbezpopr, 100);
    EXPECT_TRUE(d.czyselekcja && d.czykrzyz && d.czymutacja && d.czypodmiana && d.czyscalefitness);
    EXPECT_FALSE(d.czyzmiennamutacja);
    EXPECT_TRUE(d.czylog && d.czytrasa && d.czywykline && d.czyonline);
    EXPECT_FALSE(d.czywykbar);
    EXPECT_FALSE(d.czytesty);
    EXPECT_EQ(d.Ileprob, 10);
    EXPECT_EQ(d.Plikmiast, "");
}

TEST(Dane, CopyOwnsItsPath)
{
    DaneRec source;
    source.Plikmiast = "/data/a.mst";
    DaneRec copy = source;
    copy.Plikmiast = "/data/b.mst";
    EXPECT_EQ(source.Plikmiast, "/data/a.mst");
}

}  // namespace
}  // namespace tessera
