#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "services/Fonts.h"

namespace {

// Families that substitution maps differently from machine to machine: the program's own
// choices, their metric look-alikes, generic names, a family of the other pitch and one that
// exists nowhere. Whatever is installed, the chosen font has the pitch asked for.
TEST(ChosenFontTest, HasTheWantedPitchWhateverTheFamilyResolvesTo)
{
    const char* const families[] = {"Courier New", "Courier", "Nimbus Mono PS", "monospace", "DejaVu Sans Mono",
                                    "MS Sans Serif", "Arial", "Nimbus Sans", "sans-serif", "DejaVu Sans",
                                    "No Such Family"};
    for (const char* family : families) {
        for (Pitch pitch : {Pitch::Fixed, Pitch::Proportional}) {
            const QFont font = ChosenFont(QString::fromLatin1(family), pitch);
            EXPECT_EQ(QFontInfo(font).fixedPitch(), pitch == Pitch::Fixed)
                << family << (pitch == Pitch::Fixed ? " asked fixed, got " : " asked proportional, got ")
                << QFontInfo(font).family().toStdString();
        }
    }
}

TEST(ChosenFontTest, KeepsAnInstalledFamilyOfTheWantedPitch)
{
    const QString fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    const QString general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    if (QFontInfo(QFont(fixed)).fixedPitch()) {
        EXPECT_EQ(QFontInfo(ChosenFont(fixed, Pitch::Fixed)).family(), fixed);
    }
    if (!QFontInfo(QFont(general)).fixedPitch()) {
        EXPECT_EQ(QFontInfo(ChosenFont(general, Pitch::Proportional)).family(), general);
    }
}

}  // namespace
