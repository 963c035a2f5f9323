#pragma once
#include <QDialog>
#include <QList>
#include <array>
#include <functional>

#include "forms/FormEntries.h"
#include "problem/Dane.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QAction;
class QTabWidget;
class QToolButton;
class RadioGroup;

// What the data form works with besides its private copy: the program's current record (a
// change of representation and the "Open File" button write into it at once), the page it
// opens on, the layout flag that a changed window choice sets, and the set-up its OK hands the
// checked copy to.
struct FormContext {
    tessera::DaneRec& dane;
    int& formPageIndex;
    bool& tileNextLayout;
    std::function<void(const tessera::DaneRec&)> setUpRun;
};

// The data form: edits a private copy of the run parameters; OK checks the entries and hands
// the copy over to set up a new run.
class TFormularzForm : public QDialog {
    Q_OBJECT
public:
    explicit TFormularzForm(FormContext context, QWidget* parent = nullptr);

    // True when the entries are acceptable; otherwise shows "Form Error : ..." and keeps the form open.
    bool ValidateForm();
    // The controls' contents as they stand.
    FormEntries Entries() const;
    // Help topic of the page shown: "Task" 6 to "Stop" 10.
    int HelpContext() const;

    const tessera::DaneRec& Copy() const { return copy_; }

    // The controls, page by page.
    QTabWidget* PageControl = nullptr;
    // "Task"
    RadioGroup* ProblemGroup = nullptr;
    RadioGroup* RepresentationGroup = nullptr;
    QLineEdit* TrialsEdit = nullptr;
    QCheckBox* TestsCheck = nullptr;
    RadioGroup* AlgorithmGroup = nullptr;    // "Algorithm": the classic GA or the EAX GA
    QWidget* EaxBox = nullptr;               // the EAX GA's settings
    QLineEdit* EaxChildrenEdit = nullptr;
    QComboBox* EaxSelectionCombo = nullptr;
    // "Operators"
    QCheckBox* ElitistCheck = nullptr;
    QComboBox* FitnessCombo = nullptr;
    QCheckBox* ScaleCheck = nullptr;
    QCheckBox* SelectionCheck = nullptr;
    QComboBox* SelectionCombo = nullptr;   // "Scheme": roulette, tournament, linear ranking
    QLineEdit* TournamentSizeEdit = nullptr;  // "Size", for a tournament
    QLineEdit* PressureEdit = nullptr;        // "Pressure", for linear ranking
    QLineEdit* CrossProbEdit = nullptr;
    QComboBox* CrossTypeCombo = nullptr;
    QComboBox* OptimizationCombo = nullptr;
    QCheckBox* CrossCheck = nullptr;
    QLineEdit* MutProbEdit = nullptr;
    QComboBox* MutTypeCombo = nullptr;
    QCheckBox* VariableCheck = nullptr;
    QCheckBox* MutCheck = nullptr;
    // "Data"
    RadioGroup* SourceGroup = nullptr;
    QToolButton* OpenFileBtn = nullptr;    // "Open File", its words beside its icon
    QLineEdit* FileNameEdit = nullptr;
    QToolButton* CreateFileBtn = nullptr;
    QLineEdit* CitiesEdit = nullptr;
    QLineEdit* IndividualsEdit = nullptr;
    RadioGroup* InitGroup = nullptr;
    QLineEdit* BestKnownEdit = nullptr;  // "Best known length"; empty: not known
    // "Windows"
    QCheckBox* LogCheck = nullptr;
    QCheckBox* TourCheck = nullptr;
    QCheckBox* LineCheck = nullptr;
    QCheckBox* OnlineCheck = nullptr;
    QCheckBox* BarCheck = nullptr;
    // "Stop"
    QRadioButton* StopRadio1 = nullptr;
    QLineEdit* StopEdit1 = nullptr;
    QRadioButton* StopRadio2 = nullptr;
    QLineEdit* StopEdit2 = nullptr;
    QRadioButton* StopRadio3 = nullptr;      // the EAX GA's own end: the population converged
    QLabel* ConvergedLabel = nullptr;
    QLabel* EaxNoteLabel = nullptr;          // says why the classic operators are off for the EAX GA
    QList<QWidget*> ClassicOnly;             // the controls that do not apply to the EAX GA
    QRadioButton* SeedClockRadio = nullptr;  // "Seed": "from the clock"
    QRadioButton* SeedFixedRadio = nullptr;  // "fixed:"
    QLineEdit* SeedEdit = nullptr;
    // Bottom row
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    // Ends the form with DefaultsChosen: whoever showed it shows it again on the defaults.
    QPushButton* DefaultsBtn = nullptr;
    static constexpr int DefaultsChosen = 2;
    // "Parameters": save the entries as a parameters file, copy them as a tessera-run command.
    QToolButton* ParametersBtn = nullptr;
    QAction* SaveParametersItem = nullptr;
    QAction* CopyCommandLineItem = nullptr;
    // Shows the hint of the control under the pointer.
    QLabel* HintLabel = nullptr;

    // The edit a failing check is about; null when it names none.
    QLineEdit* FieldControl(FormField field) const;

public slots:
    void OKBtnClick();
    void HelpBtnClick();
    void OpenFileClick();
    void CreateFileClick();
    // The entries as a parameters file; refused entries are reported as OK reports them.
    void SaveParametersClick();
    // The tessera-run command line of the entries, put on the clipboard and shown in the hint line.
    void CopyCommandLineClick();
    // The city file or instance becomes the data source, with its count; false when it does not count.
    bool UseCityFile(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreatePages();
    QWidget* CreateTaskPage();
    QWidget* CreateOperatorsPage();
    QWidget* CreateDataPage();
    QWidget* CreateWindowsPage();
    QWidget* CreateStopPage();
    void ConnectReactions();
    void FormShow();
    void ShowTaskPage(const tessera::DaneRec& dane);
    void ShowOperatorsPage(const tessera::DaneRec& dane);
    void ShowDataPage(const tessera::DaneRec& dane);
    void ShowWindowsPage(const tessera::DaneRec& dane);
    void ShowStopPage(const tessera::DaneRec& dane);
    void ShowStop(tessera::StopCondition stop);
    // The reactions to the controls' changes (also when the program changes them).
    void RepresentationChanged(int index);
    void AlgorithmChanged(int index);
    void ShowAlgorithm(const tessera::DaneRec& dane);
    void ApplyAlgorithm(tessera::Algorithm algorithm);
    void DataSourceChanged(int index);
    void TestsChanged(bool checked);
    void WindowChoiceChanged();
    void StopChoiceChanged();
    void SeedChoiceChanged();
    // The entries read and checked into a record apart from the copy; false (after the message)
    // when they are refused.
    bool CheckedEntries(tessera::DaneRec& record);
    bool ShowVerdict(const FormVerdict& verdict);
    // The optimum of an instance's NAME.opt.tour shown as the best known length.
    void ShowOptimalLength(const QString& path);
    // The optimum of the instance's optimal tour, shown in grey while the field is empty.
    void ShowOptimumHint(const QString& path);
    void SelectionSchemeChanged(int index);
    // After a message about an entry: its page, the focus on it, its text selected.
    void PointAtField(FormField field);

    FormContext context_;
    tessera::DaneRec copy_;
    bool shown_ = false;
    // The window boxes (log, tour, line graph, bar graph) as they were when Tests ON was checked.
    using WindowChoice = std::array<bool, 4>;
    WindowChoice windowsBeforeTests_{};
    // The classic GA's stop while the EAX GA shows its own, given back when the classic GA is chosen again.
    tessera::StopCondition classicStop_ = tessera::DefaultStop(tessera::Algorithm::Classic);
};
