// The Compare Methods window: its runs are tessera-run's, so it gives the command line's table
// for the same experiment and seeds; records become parameters files in the experiment's folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AnsweringDialogs.h"
#include "app/CompareWindow.h"
#include "problem/Dane.h"

namespace {

QString Sample(const char* name) { return QStringLiteral(TESSERA_TSPLIB_DIR "/") + QLatin1String(name); }

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QList<QStringList> CsvRows(const QString& path)
{
    QFile file(path);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

// Every column but the median time to target, which is measured and differs from run to run.
QList<QStringList> WithoutTimes(QList<QStringList> rows)
{
    for (QStringList& row : rows)
        if (row.size() > 8)
            row.removeAt(8);
    return rows;
}

class CompareWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        CompareWindow::SetRunnerPath(QStringLiteral(TESSERA_RUN));
        WriteText(Path("OX.params"), "crossover = ox\nindividuals = 16\nstop = generations\ngenerations = 40\n");
    }
    void TearDown() override { CompareWindow::SetRunnerPath(QString()); }
    QString Path(const QString& name) const { return folder.filePath(name); }

    static bool Finish(CompareWindow& window)
    {
        QSignalSpy ended(&window, &CompareWindow::ExperimentEnded);
        return window.StartExperiment() && ended.wait(120000) && ended.front().front().toBool();
    }

    QTemporaryDir folder;
    AnsweringDialogs dialogs;
};

TEST_F(CompareWindowTest, GivesTheTableOfTheCommandLineForTheSameExperiment)
{
    tessera::DaneRec eax;
    eax.algorithm = tessera::Algorithm::Eax;
    eax.Ileosobnikow = 20;
    eax.Warwstrzymania = tessera::StopCondition::Converged;
    CompareWindow window(nullptr, [] { return std::nullopt; });
    window.AddMethodFile(Path("OX.params"));
    window.AddMethodRecord(QStringLiteral("EAX"), eax);
    window.SetInstance(Sample("berlin52.tsp"));
    window.SetSeeds(3, 11);
    window.SetFolder(Path("window"));
    ASSERT_TRUE(Finish(window)) << dialogs.messages.size();
    EXPECT_EQ(window.Runs().size(), 6u);
    ASSERT_TRUE(QFile::exists(Path("window/EAX.params"))) << "the record is kept as a file beside its runs";

    QProcess cli;
    cli.start(QStringLiteral(TESSERA_RUN),
              {QStringLiteral("--compare"), Path("OX.params"), Path("window/EAX.params"), QStringLiteral("--file"),
               Sample("berlin52.tsp"), QStringLiteral("--seeds"), QStringLiteral("3"), QStringLiteral("--seed"),
               QStringLiteral("11"), QStringLiteral("--out"), Path("cli"), QStringLiteral("--quiet")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAll().toStdString();
    const QList<QStringList> table = window.SummaryRows();
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[2][0], QStringLiteral("EAX"));
    EXPECT_EQ(WithoutTimes(table), WithoutTimes(CsvRows(Path("cli/summary.csv"))));

    // The command line's experiment opened in a window: the same rows, the same table to the digit.
    CompareWindow opened(nullptr, {});
    ASSERT_EQ(opened.OpenExperiment(Path("cli")), QString());
    EXPECT_EQ(opened.Runs().size(), 6u);
    EXPECT_EQ(opened.SummaryRows(), CsvRows(Path("cli/summary.csv")));
    EXPECT_NE(opened.OpenExperiment(Path("window/..")), QString()) << "a folder without runs is refused";
}

TEST_F(CompareWindowTest, StartingAgainMakesOnlyTheMissingRuns)
{
    CompareWindow window(nullptr, {});
    window.AddMethodFile(Path("OX.params"));
    window.SetInstance(Sample("ulysses16.tsp"));
    window.SetSeeds(3, 1);
    window.SetFolder(Path("runs"));
    ASSERT_TRUE(Finish(window));
    QList<QStringList> rows = CsvRows(Path("runs/runs.csv"));
    ASSERT_EQ(rows.size(), 2 + 3);

    // As a stop after the first run leaves the file, with a time no run makes as its mark.
    rows[2][8] = QStringLiteral("99.0000");
    QFile file(Path("runs/runs.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    WriteText(Path("runs/runs.csv"), lines[0] + '\n' + lines[1] + '\n' + rows[2].join(QLatin1Char(',')).toUtf8() + '\n');

    ASSERT_TRUE(Finish(window)) << (dialogs.messages.empty() ? "" : dialogs.messages.back().text.toStdString());
    ASSERT_EQ(window.Runs().size(), 3u);
    EXPECT_DOUBLE_EQ(window.Runs().front().processorSeconds, 99.0) << "the run found in the folder is not made again";
    EXPECT_NE(window.Runs().back().processorSeconds, 99.0);
}

TEST_F(CompareWindowTest, AMissingRunnerIsSaidInWords)
{
    CompareWindow::SetRunnerPath(Path("no-such-runner"));
    CompareWindow window(nullptr, {});
    window.AddMethodFile(Path("OX.params"));
    window.SetInstance(Sample("ulysses16.tsp"));
    window.SetFolder(Path("none"));
    EXPECT_FALSE(window.StartExperiment());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages.back().text.startsWith(QStringLiteral("tessera-run could not be started")))
        << dialogs.messages.back().text.toStdString();
    EXPECT_FALSE(window.Running());
}

}  // namespace
