// Reports and exports write numbers with a decimal point, even when the program runs under a
// locale with a decimal comma (both Qt's default locale and the C library's).
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

#include "engine/Population.h"
#include "problem/Dane.h"
#include "problem/Format.h"
#include "views/LogReports.h"

namespace {

class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        cLibrary_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        QLocale::setDefault(QLocale::system());
    }

    std::string previous_;
    bool cLibrary_ = false;
};

TEST_F(DecimalCommaLocale, InputDataAndBestLengthUseAPoint)
{
    tessera::DaneRec dane;
    dane.Prawkrzyz = 0.6;
    dane.Prawmutacji = 0.15;
    const QStringList lines = InputDataReport(dane);
    EXPECT_EQ(lines[3], "   Crossing prob. = 0.6");
    EXPECT_EQ(lines[4], "   Mutation prob. = 0.15");
    EXPECT_EQ(GeneralNumber(2114.5), "2114.5");
}

TEST_F(DecimalCommaLocale, FormattedNumbersUseAPoint)
{
    if (!cLibrary_)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");  // the locale does write commas
    EXPECT_EQ(tessera::Format("%f %-10.5f|%.2f", 0.6, 1.5, 2114.54), "0.600000 1.50000   |2114.54");
}

}  // namespace
