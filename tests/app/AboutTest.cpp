#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/About.h"
#include "app/BuildInfo.h"
#include "app/CommandLine.h"

namespace {

const char* const SampleMemInfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    4000000 kB\n"
    "Buffers:          200000 kB\n";

TEST(AboutMemoryTest, MemInfoGivesTotalBytesAndTheShareInUse)
{
    struct Case {
        const char* text;
        uint64_t totalBytes;
        int load;
    };
    const Case cases[] = {
        {SampleMemInfo, 16000000ull * 1024, 75},
        {"MemTotal: 1000 kB\nMemAvailable: 0 kB\n", 1000ull * 1024, 100},
        {"MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", 1000ull * 1024, 0},
        {"MemTotal: 1000 kB\nMemFree: 400 kB\n", 1000ull * 1024, 60},  // no MemAvailable line
        {"MemTotal: 3 kB\nMemAvailable: 2 kB\n", 3ull * 1024, 33},     // whole percents, dropped
    };
    for (const Case& c : cases) {
        const std::optional<MemoryStatus> status = ParseMemInfo(QString::fromLatin1(c.text));
        ASSERT_TRUE(status.has_value()) << c.text;
        EXPECT_EQ(status->totalPhysicalBytes, c.totalBytes) << c.text;
        EXPECT_EQ(status->memoryLoad, c.load) << c.text;
    }
    EXPECT_FALSE(ParseMemInfo(QStringLiteral("MemFree: 10 kB\n")).has_value());
    EXPECT_FALSE(ParseMemInfo(QString()).has_value());
}

TEST(AboutMemoryTest, TextsGroupKilobytesAndShowThePercentInFull)
{
    EXPECT_EQ(PhysicalMemoryText(261616ull * 1024, QLocale::c()), "261,616 KB");
    EXPECT_EQ(PhysicalMemoryText(261616ull * 1024 + 1023, QLocale::c()), "261,616 KB");
    EXPECT_EQ(PhysicalMemoryText(16000000ull * 1024, QLocale::c()), "16,000,000 KB");
    EXPECT_EQ(PhysicalMemoryText(512ull * 1024, QLocale::c()), "512 KB");
    EXPECT_EQ(PhysicalMemoryText(261616ull * 1024, QLocale(QLocale::German)), "261.616 KB");
    EXPECT_EQ(MemoryLoadText(37), "37 %");
    EXPECT_EQ(MemoryLoadText(100), "100 %");
    EXPECT_EQ(MemoryLoadText(0), "0 %");
}

TEST(AboutBoxTest, ShowsTheVersionAndReadsTheMemoryWhenShown)
{
    TAboutBox box(QStringLiteral("    2.10"));
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.Version->text(), "Version     2.10");
    EXPECT_EQ(box.LabPhysMem->text(), "0");
    EXPECT_EQ(box.LabFreeRes->text(), "0");

    box.show();
    const std::optional<MemoryStatus> now = ReadMemoryStatus();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(box.LabPhysMem->text(), PhysicalMemoryText(now->totalPhysicalBytes));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3} %$")).match(box.LabFreeRes->text()).hasMatch())
        << box.LabFreeRes->text().toStdString();

    // Each showing reads again rather than keeping what it found the first time.
    box.hide();
    box.LabPhysMem->setText(QStringLiteral("0"));
    box.show();
    EXPECT_EQ(box.LabPhysMem->text(), PhysicalMemoryText(now->totalPhysicalBytes));
    box.close();
}

// The build line goes below the specified texts, inside the panel and above its divider, and
// names the one version the whole project carries.
TEST(AboutBoxTest, BuildLineSitsBelowTheTextsWithTheProjectVersion)
{
    TAboutBox box(QStringLiteral("    2.10"));
    box.show();
    ASSERT_NE(box.BuildText, nullptr);
    EXPECT_TRUE(box.BuildText->text().startsWith(QStringLiteral("Build 2.10, Qt ")))
        << box.BuildText->text().toStdString();
    EXPECT_EQ(ProgramVersion(), "2.10");
    EXPECT_EQ(box.Version->text(), "Version     2.10");
    const QRect line = box.BuildText->geometry();
    EXPECT_GT(line.top(), box.Version->geometry().bottom());
    EXPECT_LT(line.bottom(), 112);  // the divider above the memory figures
    EXPECT_LE(line.right(), box.BuildText->parentWidget()->width());
    // No date that is not the build's own.
    for (const QLabel* label : box.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Date"))) << label->text().toStdString();
    box.close();
}

TEST(CommandLineTest, VersionHelpAndTheHelpCheckAreAnsweredAndQtOptionsLeftAlone)
{
    struct Case {
        QStringList arguments;
        CommandLineAction action;
    };
    const Case cases[] = {
        {{"tessera"}, CommandLineAction::OpenWindows},
        {{"tessera", "-platform", "offscreen"}, CommandLineAction::OpenWindows},
        {{"tessera", "--version"}, CommandLineAction::PrintVersion},
        {{"tessera", "-v"}, CommandLineAction::PrintVersion},
        {{"tessera", "--help"}, CommandLineAction::PrintUsage},
        {{"tessera", "-style", "fusion", "-h"}, CommandLineAction::PrintUsage},
        {{"tessera", "--check-help"}, CommandLineAction::CheckHelp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCommandLine(c.arguments), c.action) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(VersionMessage(), "tessera 2.10\n");
    for (const char* option : {"--help", "--version", "--check-help"})
        EXPECT_TRUE(UsageMessage().contains(QString::fromLatin1(option))) << option;
}

}  // namespace
