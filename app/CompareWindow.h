#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "problem/Dane.h"
#include "run/CompareRuns.h"

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class SaveNamePrompt;

// One comparison of methods: several parameter records run with the same seeds on one
// instance, the runs made by tessera-run --compare in a process of its own (on every core, the
// window free meanwhile) and read back from the runs' file as they come, so the window and the
// command line give the same table. Not modal; several may be open, each its own experiment.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    // currentRecord gives the data form's settings, for "Add Current Settings".
    CompareWindow(QWidget* parent, std::function<std::optional<tessera::DaneRec>()> currentRecord);
    ~CompareWindow() override;

    // A method from a parameters file, or from a record under a name of its own (written into
    // the experiment's folder as NAME.params when the experiment starts).
    void AddMethodFile(const QString& path);
    void AddMethodRecord(const QString& name, const tessera::DaneRec& record);
    void SetInstance(const QString& path);
    void SetSeeds(int seeds, uint32_t firstSeed);
    void SetFolder(const QString& folder);
    void SetTargetGap(double percent);
    // Takes the methods, instance and runs of an experiment's folder (its runs.csv), so it can
    // be looked at again or, with Start, finished. Returns an error text.
    QString OpenExperiment(const QString& folder);

    // Starts the runs, or goes on with those missing in the folder; false (with a message)
    // when the experiment cannot start.
    bool StartExperiment();
    void StopExperiment();
    bool Running() const;

    // The table per method as the window shows it, row by row (header first).
    QList<QStringList> SummaryRows() const;
    // The runs read so far.
    const std::vector<tessera::CompareRun>& Runs() const { return runs_; }

    // Where tessera-run lies: beside the program, in the build tree, or on the PATH.
    static QString RunnerPath();
    // Tests point the window at the runner they built.
    static void SetRunnerPath(const QString& path);

signals:
    // The runs' file was read again and the figures redrawn.
    void RunsUpdated();
    // The process ended; the figures hold every run it made.
    void ExperimentEnded(bool completed);

private:
    struct Method {
        QString name;
        QString file;                   // a parameters file, or empty for a record
        std::optional<tessera::DaneRec> record;  // written as NAME.params in the folder
    };

    void CreateSetUp(QWidget* page);
    void CreateCharts();
    void ApplyState();
    void AddCurrentSettings();
    void AddParametersFile();
    void RemoveMethod();
    void ChooseInstance();
    void ChooseFolder();
    void ChooseExperiment();
    QString WriteRecordFiles(QStringList& files);
    void ReadRuns();
    void ProcessFinished(int exitCode, QProcess::ExitStatus status);
    void Redraw();
    void DrawBands();
    void DrawBoxes();
    void DrawReached();
    void FillTables();
    void SaveChart();
    void SaveTables();
    QString MethodsText() const;
    tessera::CompareSettings Settings() const;
    QString RunsPath() const;
    int TotalRuns() const;

    std::function<std::optional<tessera::DaneRec>()> currentRecord_;
    std::vector<Method> methods_;
    std::vector<tessera::CompareRun> runs_;
    double optimum_ = 0.0;  // of the instance, from its optimal tour; 0 when unknown
    QStringList methodKeys_;  // the files as given to tessera-run, one per method

    QProcess* process_ = nullptr;
    QString processOutput_;
    QTimer* poll_ = nullptr;
    qint64 readBytes_ = 0;  // of runs.csv, whole lines only
    QElapsedTimer elapsed_;
    qint64 runsAtStart_ = 0;

    QListWidget* methodList_ = nullptr;
    QPushButton* addCurrent_ = nullptr;
    QPushButton* addFile_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLineEdit* instance_ = nullptr;
    QSpinBox* seeds_ = nullptr;
    QSpinBox* firstSeed_ = nullptr;
    QDoubleSpinBox* target_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* xAxis_ = nullptr;
    QCheckBox* logScale_ = nullptr;
    QCustomPlot* bands_ = nullptr;
    QCustomPlot* boxes_ = nullptr;
    QCustomPlot* reached_ = nullptr;
    QTableWidget* summary_ = nullptr;
    QTableWidget* pairs_ = nullptr;
    QLabel* verdicts_ = nullptr;
    std::unique_ptr<SaveNamePrompt> chartPrompt_, tablePrompt_;
};
