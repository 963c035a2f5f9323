#include "app/CompareWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "problem/Format.h"
#include "problem/ParameterFile.h"
#include "problem/Tsplib.h"
#include "run/Comparison.h"
#include "services/Dialogs.h"
#include "services/NumberText.h"
#include "services/SafeSave.h"
#include "views/PictureFiles.h"
#include "views/RunView.h"

namespace {

QString& RunnerOverride()
{
    static QString path;
    return path;
}

const QColor Colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                          QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e), QColor(0x17, 0xbe, 0xcf),
                          QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2)};

QColor Colour(size_t method) { return Colours[method % (sizeof Colours / sizeof *Colours)]; }

QVector<double> Vector(const std::vector<double>& values) { return QVector<double>(values.begin(), values.end()); }

QString Figure(double value) { return QString::fromStdString(tessera::Format("%.6g", value)); }

// The optimum of an instance from its optimal tour beside it; 0 when there is none.
double InstanceOptimum(const QString& path)
{
    const tessera::TsplibRead<tessera::TsplibInstance> instance = tessera::ReadTsplibFile(path.toStdString());
    if (!instance.ok())
        return 0.0;
    const tessera::TsplibRead<double> optimum =
        tessera::OptimalTourLength(path.toStdString(), instance.value.metric, instance.value.points);
    return optimum.ok() ? optimum.value : 0.0;
}

QString NewExperimentFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString base = documents.isEmpty() ? QDir::homePath() : documents;
    return QDir(base).filePath(QStringLiteral("Tessera experiments/") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
}

}  // namespace

CompareWindow::CompareWindow(QWidget* parent, std::function<std::optional<tessera::DaneRec>()> currentRecord)
    : QWidget(parent, Qt::Window), currentRecord_(std::move(currentRecord)),
      chartPrompt_(std::make_unique<SaveNamePrompt>(this)), tablePrompt_(std::make_unique<SaveNamePrompt>(this))
{
    setWindowTitle(QStringLiteral("Compare Methods"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* setUp = new QWidget(tabs_);
    CreateSetUp(setUp);
    tabs_->addTab(setUp, QStringLiteral("Set-up"));
    CreateCharts();

    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setFormat(QStringLiteral("%v of %m runs"));
    status_ = new QLabel(this);
    auto* saveChart = new QPushButton(QStringLiteral("Save Chart..."), this);
    auto* saveTables = new QPushButton(QStringLiteral("Save Table..."), this);
    connect(saveChart, &QPushButton::clicked, this, &CompareWindow::SaveChart);
    connect(saveTables, &QPushButton::clicked, this, &CompareWindow::SaveTables);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(status_, 1);
    bottom->addWidget(saveChart);
    bottom->addWidget(saveTables);
    layout->addLayout(bottom);

    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, &QProcess::readyRead, this, [this] { processOutput_ += QString::fromLocal8Bit(process_->readAll()); });
    connect(process_, &QProcess::finished, this, &CompareWindow::ProcessFinished);
    poll_ = new QTimer(this);
    poll_->setInterval(500);
    connect(poll_, &QTimer::timeout, this, &CompareWindow::ReadRuns);
    if (currentRecord_)
        if (const std::optional<tessera::DaneRec> record = currentRecord_(); record && !record->Plikmiast.empty())
            SetInstance(QString::fromStdString(record->Plikmiast));
    SetFolder(NewExperimentFolder());
    resize(900, 640);
    ApplyState();
}

CompareWindow::~CompareWindow()
{
    // The runs finished so far stay in the folder; starting the experiment again goes on.
    if (Running()) {
        process_->terminate();
        process_->waitForFinished(3000);
    }
}

void CompareWindow::CreateSetUp(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* methods = new QGroupBox(QStringLiteral("Methods"), page);
    auto* methodsLayout = new QHBoxLayout(methods);
    methodList_ = new QListWidget(methods);
    auto* buttons = new QVBoxLayout;
    addCurrent_ = new QPushButton(QStringLiteral("Add Current Settings..."), methods);
    addFile_ = new QPushButton(QStringLiteral("Add Parameters File..."), methods);
    remove_ = new QPushButton(QStringLiteral("Remove"), methods);
    addCurrent_->setToolTip(QStringLiteral("The data form's settings, under a name of your choice"));
    connect(addCurrent_, &QPushButton::clicked, this, &CompareWindow::AddCurrentSettings);
    connect(addFile_, &QPushButton::clicked, this, &CompareWindow::AddParametersFile);
    connect(remove_, &QPushButton::clicked, this, &CompareWindow::RemoveMethod);
    connect(methodList_, &QListWidget::currentRowChanged, this, &CompareWindow::ApplyState);
    for (QPushButton* button : {addCurrent_, addFile_, remove_})
        buttons->addWidget(button);
    buttons->addStretch();
    methodsLayout->addWidget(methodList_, 1);
    methodsLayout->addLayout(buttons);
    layout->addWidget(methods, 1);

    auto* form = new QFormLayout;
    auto* instanceRow = new QHBoxLayout;
    instance_ = new QLineEdit(page);
    auto* chooseInstance = new QPushButton(QStringLiteral("..."), page);
    connect(chooseInstance, &QPushButton::clicked, this, &CompareWindow::ChooseInstance);
    connect(instance_, &QLineEdit::textChanged, this, &CompareWindow::ApplyState);
    instanceRow->addWidget(instance_, 1);
    instanceRow->addWidget(chooseInstance);
    form->addRow(QStringLiteral("Instance:"), instanceRow);
    seeds_ = new QSpinBox(page);
    seeds_->setRange(1, 1000);
    seeds_->setValue(10);
    seeds_->setMaximumWidth(160);
    form->addRow(QStringLiteral("Runs of each method:"), seeds_);
    firstSeed_ = new QSpinBox(page);
    firstSeed_->setRange(0, 2000000000);
    firstSeed_->setValue(1);
    firstSeed_->setMaximumWidth(160);
    form->addRow(QStringLiteral("First seed:"), firstSeed_);
    target_ = new QDoubleSpinBox(page);
    target_->setRange(0.0, 1000.0);
    target_->setDecimals(3);
    target_->setValue(1.0);
    target_->setSuffix(QStringLiteral(" %"));
    target_->setMaximumWidth(160);
    form->addRow(QStringLiteral("Target gap:"), target_);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(page);
    auto* chooseFolder = new QPushButton(QStringLiteral("..."), page);
    connect(chooseFolder, &QPushButton::clicked, this, &CompareWindow::ChooseFolder);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder);
    form->addRow(QStringLiteral("Folder of the runs:"), folderRow);
    layout->addLayout(form);

    auto* run = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Open Experiment..."), page);
    open->setToolTip(QStringLiteral("The methods and runs of an experiment's folder, made here or by tessera-run --compare"));
    connect(open, &QPushButton::clicked, this, &CompareWindow::ChooseExperiment);
    run->addWidget(open);
    start_ = new QPushButton(QStringLiteral("Start"), page);
    stop_ = new QPushButton(QStringLiteral("Stop"), page);
    start_->setToolTip(QStringLiteral("Make the runs; in a folder that holds some, only the missing ones"));
    connect(start_, &QPushButton::clicked, this, [this] { StartExperiment(); });
    connect(stop_, &QPushButton::clicked, this, &CompareWindow::StopExperiment);
    run->addStretch();
    run->addWidget(start_);
    run->addWidget(stop_);
    layout->addLayout(run);
}

void CompareWindow::CreateCharts()
{
    auto* convergence = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(convergence);
    auto* controls = new QHBoxLayout;
    xAxis_ = new QComboBox(convergence);
    xAxis_->addItems({QStringLiteral("against processor seconds"), QStringLiteral("against generations")});
    logScale_ = new QCheckBox(QStringLiteral("Log scale"), convergence);
    logScale_->setChecked(true);
    connect(xAxis_, &QComboBox::currentIndexChanged, this, &CompareWindow::DrawBands);
    connect(logScale_, &QCheckBox::toggled, this, &CompareWindow::DrawBands);
    controls->addWidget(new QLabel(QStringLiteral("Median and quartiles of the runs"), convergence));
    controls->addWidget(xAxis_);
    controls->addWidget(logScale_);
    controls->addStretch();
    layout->addLayout(controls);
    bands_ = new QCustomPlot(convergence);
    layout->addWidget(bands_, 1);
    tabs_->addTab(convergence, QStringLiteral("Convergence"));

    boxes_ = new QCustomPlot(tabs_);
    tabs_->addTab(boxes_, QStringLiteral("Final Quality"));
    reached_ = new QCustomPlot(tabs_);
    tabs_->addTab(reached_, QStringLiteral("Time to Target"));

    auto* tables = new QWidget(tabs_);
    auto* tablesLayout = new QVBoxLayout(tables);
    summary_ = new QTableWidget(tables);
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pairs_ = new QTableWidget(tables);
    pairs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    verdicts_ = new QLabel(tables);
    verdicts_->setWordWrap(true);
    verdicts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tablesLayout->addWidget(new QLabel(QStringLiteral("Each method over its runs"), tables));
    tablesLayout->addWidget(summary_, 1);
    tablesLayout->addWidget(new QLabel(QStringLiteral("Pairwise: Mann-Whitney U on the final figures, p after Holm's "
                                                      "correction, and Vargha-Delaney A of the row against the column"),
                                       tables));
    tablesLayout->addWidget(pairs_, 1);
    tablesLayout->addWidget(verdicts_);
    tabs_->addTab(tables, QStringLiteral("Table"));
    for (QCustomPlot* plot : {bands_, boxes_, reached_}) {
        plot->setMinimumSize(300, 200);
        plot->legend->setVisible(plot != boxes_);
    }
}

// ---- Methods and settings -------------------------------------------------------------------

void CompareWindow::AddMethodFile(const QString& path)
{
    methods_.push_back({QFileInfo(path).completeBaseName(), path, std::nullopt});
    methodList_->addItem(methods_.back().name + QStringLiteral("  (") + path + QLatin1Char(')'));
    ApplyState();
}

void CompareWindow::AddMethodRecord(const QString& name, const tessera::DaneRec& record)
{
    methods_.push_back({name, QString(), record});
    methodList_->addItem(name + QStringLiteral("  (the data form's settings)"));
    ApplyState();
}

void CompareWindow::SetInstance(const QString& path) { instance_->setText(path); }

void CompareWindow::SetSeeds(int seeds, uint32_t firstSeed)
{
    seeds_->setValue(seeds);
    firstSeed_->setValue(int(std::min<uint32_t>(firstSeed, uint32_t(firstSeed_->maximum()))));
}

void CompareWindow::SetFolder(const QString& folder) { folder_->setText(folder); }

void CompareWindow::SetTargetGap(double percent) { target_->setValue(percent); }

void CompareWindow::AddCurrentSettings()
{
    const std::optional<tessera::DaneRec> record = currentRecord_ ? currentRecord_() : std::nullopt;
    if (!record) {
        Dialogs().message(this, QMessageBox::Information, QStringLiteral("Compare Methods"),
                          QStringLiteral("Fill in the data form first: its settings are the method added."),
                          QMessageBox::Ok);
        return;
    }
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Add Current Settings"),
                                               QStringLiteral("Name of the method (a file name):"), QLineEdit::Normal,
                                               QStringLiteral("method%1").arg(methods_.size() + 1), &ok)
                             .trimmed();
    if (ok && !name.isEmpty())
        AddMethodRecord(name, *record);
}

void CompareWindow::AddParametersFile()
{
    const QString path = Dialogs().openFile(
        this, {QStringLiteral("Add a method"), QStringLiteral("Parameters (*.tessera *.params)|*.tessera;*.params|All files|*"),
               QString()});
    if (!path.isEmpty())
        AddMethodFile(path);
}

void CompareWindow::RemoveMethod()
{
    const int row = methodList_->currentRow();
    if (row < 0 || row >= int(methods_.size()))
        return;
    methods_.erase(methods_.begin() + row);
    delete methodList_->takeItem(row);
    ApplyState();
}

void CompareWindow::ChooseInstance()
{
    const QString path = Dialogs().openFile(
        this, {QStringLiteral("Instance of the comparison"),
               QStringLiteral("TSPLIB instances (*.tsp)|*.tsp|City files (*.mst)|*.mst|All files|*"), QString()});
    if (!path.isEmpty())
        SetInstance(path);
}

void CompareWindow::ChooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the runs"), folder_->text());
    if (!folder.isEmpty())
        SetFolder(folder);
}

void CompareWindow::ChooseExperiment()
{
    // The nearest folder that exists on the way up from the one shown (a new one is not made yet).
    QString start = folder_->text();
    while (!QFileInfo::exists(start) && QFileInfo(start).path() != start)
        start = QFileInfo(start).path();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Open an experiment's folder"), start);
    if (folder.isEmpty())
        return;
    if (const QString error = OpenExperiment(folder); !error.isEmpty())
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Compare Methods"), error, QMessageBox::Ok);
}

namespace {

// The value of " --key=" in the settings line tessera-run writes first, up to the next option.
QString SettingOf(const QString& line, const QString& key)
{
    const QString start = QStringLiteral(" --") + key + QLatin1Char('=');
    const qsizetype at = line.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype from = at + start.size();
    const qsizetype end = line.indexOf(QStringLiteral(" --"), from);
    return line.mid(from, end < 0 ? -1 : end - from);
}

// A path as tessera-run was given it: from the folder it ran in, which is not known; the files
// of an experiment made in the window are absolute, and others are looked for beside the folder.
QString Located(const QString& path, const QDir& experiment)
{
    if (QFileInfo(path).isAbsolute() || QFileInfo::exists(path))
        return path;
    QDir parent = experiment;
    parent.cdUp();
    const QString beside = parent.filePath(path);
    return QFileInfo::exists(beside) ? QFileInfo(beside).canonicalFilePath() : path;
}

}  // namespace

QString CompareWindow::OpenExperiment(const QString& folder)
{
    if (Running())
        return QStringLiteral("Stop the experiment first.");
    QFile file(QDir(folder).filePath(QStringLiteral("runs.csv")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 holds no runs.csv of a comparison: %2").arg(folder, file.errorString());
    const QString settings = QString::fromUtf8(file.readLine()).trimmed();
    const QStringList files = SettingOf(settings, QStringLiteral("compare")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!settings.startsWith(QLatin1Char('#')) || files.isEmpty())
        return QStringLiteral("%1 is not the runs' file of a comparison (tessera-run --compare).").arg(file.fileName());
    methods_.clear();
    methodList_->clear();
    const QDir experiment(folder);
    for (const QString& path : files)
        AddMethodFile(Located(path, experiment));
    methodKeys_ = files;  // the rows name the files as they were given
    SetInstance(Located(SettingOf(settings, QStringLiteral("file")), experiment));
    const int seeds = SettingOf(settings, QStringLiteral("seeds")).toInt();
    file.readLine();  // the header
    const QStringList first = QString::fromUtf8(file.readLine()).split(QLatin1Char(','));
    SetSeeds(seeds > 0 ? seeds : seeds_->value(), first.size() > 3 ? first[3].toUInt() : uint32_t(firstSeed_->value()));
    if (const QString target = SettingOf(settings, QStringLiteral("target")); !target.isEmpty())
        SetTargetGap(target.toDouble());
    SetFolder(folder);
    optimum_ = InstanceOptimum(instance_->text());
    // An instance named as tessera-run was given it from a folder unknown here may not be found:
    // the rows' gaps tell the optimum all the same (a whole length, when it is one).
    if (optimum_ == 0.0 && first.size() > 5 && !first[5].isEmpty() && first[5].toDouble() > -100.0) {
        const double optimum = first[4].toDouble() / (1.0 + first[5].toDouble() / 100.0);
        optimum_ = std::abs(optimum - std::round(optimum)) < 1e-6 * optimum ? std::round(optimum) : optimum;
    }
    runs_.clear();
    readBytes_ = 0;
    progress_->setRange(0, TotalRuns());
    ReadRuns();
    status_->setText(QStringLiteral("%1 of %2 runs in the folder").arg(runs_.size()).arg(TotalRuns()));
    tabs_->setCurrentIndex(1);
    return {};
}

void CompareWindow::ApplyState()
{
    const bool running = Running();
    for (QWidget* w : std::initializer_list<QWidget*>{addCurrent_, addFile_, instance_, seeds_, firstSeed_, target_, folder_})
        w->setEnabled(!running);
    remove_->setEnabled(!running && methodList_->currentRow() >= 0);
    start_->setEnabled(!running && !methods_.empty() && !instance_->text().isEmpty());
    stop_->setEnabled(running);
}

bool CompareWindow::Running() const { return process_ != nullptr && process_->state() != QProcess::NotRunning; }

// ---- Running --------------------------------------------------------------------------------

QString CompareWindow::RunnerPath()
{
    if (!RunnerOverride().isEmpty())
        return RunnerOverride();
    const QDir own(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {own.filePath(QStringLiteral("tessera-run")), own.filePath(QStringLiteral("../cli/tessera-run"))})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("tessera-run"));
}

void CompareWindow::SetRunnerPath(const QString& path) { RunnerOverride() = path; }

QString CompareWindow::RunsPath() const { return QDir(folder_->text()).filePath(QStringLiteral("runs.csv")); }

int CompareWindow::TotalRuns() const { return int(methods_.size()) * seeds_->value(); }

// The records become parameters files in the folder, so the runs can be made again from it.
QString CompareWindow::WriteRecordFiles(QStringList& files)
{
    QStringList names;
    for (const Method& method : methods_) {
        if (names.contains(method.name))
            return QStringLiteral("Two methods are named %1: give them names of their own.").arg(method.name);
        names << method.name;
        if (!method.record) {
            files << method.file;
            continue;
        }
        tessera::DaneRec record = *method.record;
        record.czytesty = false;  // the comparison gives the runs and their seeds
        record.fixedSeed = false;
        const QString path = QDir(folder_->text()).filePath(method.name + QStringLiteral(".params"));
        if (!SaveBytes(this, path, QByteArray::fromStdString(tessera::ParameterFileText(record))))
            return QStringLiteral("-");  // the save said why
        files << path;
    }
    return {};
}

bool CompareWindow::StartExperiment()
{
    if (Running() || methods_.empty())
        return false;
    const auto refuse = [this](const QString& text) {
        if (text != QStringLiteral("-"))
            Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Compare Methods"), text, QMessageBox::Ok);
        return false;
    };
    const QString runner = RunnerPath();
    if (runner.isEmpty())
        return refuse(QStringLiteral("tessera-run, which makes the runs, was found neither beside Tessera nor on the PATH."));
    if (!QDir().mkpath(folder_->text()))
        return refuse(QStringLiteral("The folder %1 cannot be made.").arg(folder_->text()));
    QStringList files;
    if (const QString error = WriteRecordFiles(files); !error.isEmpty())
        return refuse(error);
    methodKeys_ = files;
    optimum_ = InstanceOptimum(instance_->text());
    QStringList arguments{QStringLiteral("--compare")};
    arguments << files;
    arguments << QStringLiteral("--file") << instance_->text() << QStringLiteral("--seeds") << QString::number(seeds_->value())
              << QStringLiteral("--seed") << QString::number(firstSeed_->value()) << QStringLiteral("--target")
              << QString::number(target_->value(), 'g', 10) << QStringLiteral("--out") << folder_->text()
              << QStringLiteral("--quiet");
    processOutput_.clear();
    runs_.clear();
    readBytes_ = 0;
    ReadRuns();
    runsAtStart_ = qint64(runs_.size());
    elapsed_.start();
    progress_->setRange(0, TotalRuns());
    process_->start(runner, arguments);
    if (!process_->waitForStarted(5000))
        return refuse(QStringLiteral("tessera-run could not be started: %1").arg(process_->errorString()));
    poll_->start();
    status_->setText(QStringLiteral("Running..."));
    ApplyState();
    return true;
}

void CompareWindow::StopExperiment()
{
    if (Running())
        process_->terminate();  // tessera-run keeps every whole row; Start goes on from them
}

void CompareWindow::ProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    poll_->stop();
    ReadRuns();
    const bool completed = status == QProcess::NormalExit && exitCode == 0;
    if (completed)
        status_->setText(QStringLiteral("%1 runs done").arg(runs_.size()));
    else if (int(runs_.size()) < TotalRuns())
        status_->setText(QStringLiteral("Stopped after %1 of %2 runs: Start makes the rest").arg(runs_.size()).arg(TotalRuns()));
    // A refusal or a failure is tessera-run's own message; a stop asked for here needs none.
    if (!completed && status == QProcess::NormalExit && exitCode != 0) {
        const QString message = processOutput_.trimmed();
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Compare Methods"),
                          message.isEmpty() ? QStringLiteral("tessera-run ended with status %1.").arg(exitCode) : message,
                          QMessageBox::Ok);
    }
    ApplyState();
    emit ExperimentEnded(completed);
}

// The rows added since the last read: only whole lines, so a row being written is read next
// time. Each run's curve is thinned as it comes, so the window's memory does not grow with the
// runs' lengths: the figures need a few hundred points a run, and the time to the target is kept.
void CompareWindow::ReadRuns()
{
    QFile file(RunsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() < readBytes_) {  // made afresh: read it all again
        runs_.clear();
        readBytes_ = 0;
    }
    file.seek(readBytes_);
    QByteArray bytes = file.readAll();
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    if (bytes.isEmpty())
        return;
    std::vector<std::string> keys;
    for (const QString& key : methodKeys_)
        keys.push_back(key.toStdString());
    // After the first read the settings line and the header are behind: stand-ins take their place.
    const std::string text = (readBytes_ == 0 ? std::string() : std::string("#\n#\n")) + bytes.toStdString();
    std::vector<tessera::CompareRun> runs;
    if (!tessera::ReadCompareRuns(text, keys, runs).empty())
        return;
    readBytes_ += bytes.size();
    if (runs.empty())
        return;
    const double targetLength = optimum_ > 0.0 ? optimum_ * (1.0 + target_->value() / 100.0) : -1.0;
    for (tessera::CompareRun& run : runs) {
        run.curve = tessera::ThinnedCurve(run.curve, 200, targetLength);
        runs_.push_back(std::move(run));
    }
    progress_->setValue(int(runs_.size()));
    const qint64 made = qint64(runs_.size()) - runsAtStart_;
    if (Running() && made > 0) {
        const double left = double(elapsed_.elapsed()) / 1000.0 / double(made) * double(TotalRuns() - int(runs_.size()));
        status_->setText(QStringLiteral("About %1 left").arg(left >= 90 ? QStringLiteral("%1 min").arg(qRound(left / 60))
                                                                         : QStringLiteral("%1 s").arg(qRound(left))));
    }
    Redraw();
    emit RunsUpdated();
}

// ---- Figures --------------------------------------------------------------------------------

tessera::CompareSettings CompareWindow::Settings() const
{
    tessera::CompareSettings settings;
    for (const Method& method : methods_)
        settings.names.push_back(method.name.toStdString());
    settings.optimum = optimum_;
    settings.targetGap = target_->value();
    return settings;
}

void CompareWindow::Redraw()
{
    DrawBands();
    DrawBoxes();
    DrawReached();
    FillTables();
}

void CompareWindow::DrawBands()
{
    bands_->clearGraphs();
    const bool bySeconds = xAxis_->currentIndex() == 0;
    const tessera::CompareSettings settings = Settings();
    const std::vector<double> grid = tessera::CompareGrid(runs_, bySeconds);
    const auto curves = tessera::CurvesByMethod(settings, runs_, bySeconds);
    for (size_t m = 0; m < curves.size(); ++m) {
        // Drawn from the band's summary on its grid, never from every point of every run.
        const QuartileBand band = ComputeQuartileBand(curves[m], grid);
        if (band.x.empty())
            continue;
        QColor fill = Colour(m);
        fill.setAlpha(50);
        QCPGraph* lower = bands_->addGraph();
        lower->setData(Vector(band.x), Vector(band.lower), true);
        lower->setPen(Qt::NoPen);
        lower->removeFromLegend();
        QCPGraph* upper = bands_->addGraph();
        upper->setData(Vector(band.x), Vector(band.upper), true);
        upper->setPen(Qt::NoPen);
        upper->setBrush(fill);
        upper->setChannelFillGraph(lower);
        upper->removeFromLegend();
        QCPGraph* median = bands_->addGraph();
        median->setData(Vector(band.x), Vector(band.median), true);
        median->setPen(QPen(Colour(m), 2));
        median->setName(QString::fromStdString(settings.names[m]));
    }
    const bool log = logScale_->isChecked() && bySeconds;
    bands_->xAxis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (log)
        bands_->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    else
        bands_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    bands_->xAxis->setLabel(bySeconds ? QStringLiteral("processor seconds") : QStringLiteral("generations"));
    bands_->yAxis->setLabel(optimum_ > 0.0 ? QStringLiteral("gap (%)") : QStringLiteral("length"));
    bands_->rescaleAxes();
    bands_->yAxis->scaleRange(1.1, bands_->yAxis->range().center());
    bands_->replot(QCustomPlot::rpQueuedReplot);
}

void CompareWindow::DrawBoxes()
{
    boxes_->clearPlottables();
    const tessera::CompareSettings settings = Settings();
    const auto finals = tessera::FinalsByMethod(settings, runs_);
    QSharedPointer<QCPAxisTickerText> names(new QCPAxisTickerText);
    for (size_t m = 0; m < finals.size(); ++m) {
        names->addTick(double(m + 1), QString::fromStdString(settings.names[m]));
        if (finals[m].empty())
            continue;
        auto* box = new QCPStatisticalBox(boxes_->xAxis, boxes_->yAxis);
        box->setPen(QPen(Colour(m)));
        QColor fill = Colour(m);
        fill.setAlpha(60);
        box->setBrush(fill);
        const double best = *std::min_element(finals[m].begin(), finals[m].end());
        const double worst = *std::max_element(finals[m].begin(), finals[m].end());
        box->addData(double(m + 1), best, *Quantile(finals[m], 0.25), *Quantile(finals[m], 0.5),
                     *Quantile(finals[m], 0.75), worst);
    }
    boxes_->xAxis->setTicker(names);
    boxes_->xAxis->setRange(0.4, double(finals.size()) + 0.6);
    boxes_->xAxis->setLabel(QStringLiteral("method (box: quartiles; whiskers: best and worst run)"));
    boxes_->yAxis->setLabel(optimum_ > 0.0 ? QStringLiteral("final gap (%)") : QStringLiteral("final length"));
    boxes_->yAxis->rescale();
    boxes_->yAxis->scaleRange(1.15, boxes_->yAxis->range().center());
    boxes_->replot(QCustomPlot::rpQueuedReplot);
}

void CompareWindow::DrawReached()
{
    reached_->clearGraphs();
    const tessera::CompareSettings settings = Settings();
    if (optimum_ > 0.0) {
        const std::vector<double> grid = tessera::CompareGrid(runs_, true);
        const auto curves = tessera::CurvesByMethod(settings, runs_, true);
        for (size_t m = 0; m < curves.size(); ++m) {
            QCPGraph* graph = reached_->addGraph();
            graph->setData(Vector(grid), Vector(ReachedShare(curves[m], settings.targetGap, grid)), true);
            graph->setLineStyle(QCPGraph::lsStepLeft);
            graph->setPen(QPen(Colour(m), 2));
            graph->setName(QString::fromStdString(settings.names[m]));
        }
    }
    reached_->xAxis->setScaleType(QCPAxis::stLogarithmic);
    reached_->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    reached_->xAxis->setLabel(QStringLiteral("processor seconds"));
    reached_->yAxis->setLabel(optimum_ > 0.0 ? QStringLiteral("share of runs within %1 % of the optimum").arg(target_->value())
                                             : QStringLiteral("no optimum known: no target"));
    reached_->rescaleAxes();
    reached_->yAxis->setRange(-0.05, 1.05);
    reached_->replot(QCustomPlot::rpQueuedReplot);
}

QList<QStringList> CompareWindow::SummaryRows() const
{
    // The same text tessera-run writes to summary.csv, as rows.
    QList<QStringList> rows;
    const QString text = QString::fromStdString(tessera::SummaryCsv(Settings(), runs_));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

void CompareWindow::FillTables()
{
    const QList<QStringList> rows = SummaryRows();
    summary_->clear();
    summary_->setRowCount(rows.size() - 1);
    summary_->setColumnCount(rows.isEmpty() ? 0 : int(rows.front().size()));
    if (!rows.isEmpty())
        summary_->setHorizontalHeaderLabels(rows.front());
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            summary_->setItem(r - 1, c, new QTableWidgetItem(rows[r][c]));
    summary_->resizeColumnsToContents();

    const tessera::CompareSettings settings = Settings();
    const auto pairs = ComparePairs(settings.names, tessera::FinalsByMethod(settings, runs_));
    const int n = int(settings.names.size());
    pairs_->clear();
    pairs_->setRowCount(n);
    pairs_->setColumnCount(n);
    QStringList labels;
    for (const std::string& name : settings.names)
        labels << QString::fromStdString(name);
    pairs_->setHorizontalHeaderLabels(labels);
    pairs_->setVerticalHeaderLabels(labels);
    QStringList verdicts;
    for (const PairComparison& pair : pairs) {
        const auto cell = [&](int row, int column, double a) {
            auto* item = new QTableWidgetItem(QStringLiteral("p = %1, A = %2").arg(Figure(pair.adjustedP), QString::number(a, 'f', 2)));
            item->setToolTip(QString::fromStdString(pair.verdict));
            pairs_->setItem(row, column, item);
        };
        cell(pair.first, pair.second, pair.a);
        cell(pair.second, pair.first, 1.0 - pair.a);
        verdicts << QString::fromStdString(pair.verdict);
    }
    pairs_->resizeColumnsToContents();
    verdicts_->setText(verdicts.join(QLatin1Char('\n')));
}

// ---- Saving ---------------------------------------------------------------------------------

void CompareWindow::SaveChart()
{
    QCustomPlot* chart = tabs_->currentWidget() == boxes_ ? boxes_ : tabs_->currentWidget() == reached_ ? reached_ : bands_;
    DialogService::SaveAnswer answer;
    if (!chartPrompt_->Ask(QStringLiteral("Save the chart"), PictureTypesFilter(), QStringLiteral("png"),
                           QStringLiteral("comparison"), answer))
        return;
    if (!ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        return;
    const PictureType type = PictureTypeOfEntry(answer.filterIndex, 1).value_or(PictureType::Png);
    chart->replot();
    SavePicture(this, answer.path, type, chart->size(), [chart](QCPPainter& painter, QSize at) { DrawChart(chart, painter, at); },
                windowTitle());
}

void CompareWindow::SaveTables()
{
    DialogService::SaveAnswer answer;
    if (!tablePrompt_->Ask(QStringLiteral("Save the table"), QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"),
                           QStringLiteral("comparison"), answer))
        return;
    if (!ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        return;
    const tessera::CompareSettings settings = Settings();
    const std::string text = tessera::SummaryCsv(settings, runs_) + "\n" +
                             tessera::PairsCsv(settings, tessera::FinalsByMethod(settings, runs_));
    SaveBytes(this, answer.path, QByteArray::fromStdString(text));
}
