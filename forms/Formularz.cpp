#include "forms/Formularz.h"

#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "services/Dialogs.h"
#include "services/SafeSave.h"
#include "forms/RecentFiles.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "forms/MiastaIn.h"
#include "forms/RadioGroup.h"
#include "problem/Choices.h"
#include "problem/OperatorTypes.h"
#include "problem/CityFile.h"
#include "problem/ParameterFile.h"
#include "problem/Tsplib.h"

namespace {

const QColor kWindowColour(255, 255, 255);
constexpr int MinimalEaxPopulation = 30;
constexpr int DefaultEaxPopulation = 100;
const QColor kInactiveBorderColour(212, 208, 200);
const QColor kMenuColour(212, 208, 200);
const QString kNoOptimumText = QStringLiteral("from .opt.tour");
// Files are told apart by content, so the last entry lets a renamed one be chosen too.
const QString kCityFilter = QStringLiteral(
    "cities and TSPLIB instances (*.mst *.tsp)|*.mst *.tsp|cities (*.mst)|*.mst|TSPLIB instances (*.tsp)|*.tsp|"
    "all files (*)|*");

void SetBackground(QLineEdit* edit, const QColor& colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

// Editable with the window colour, or read-only and grey.
void SetEditable(QLineEdit* edit, bool editable)
{
    edit->setReadOnly(!editable);
    SetBackground(edit, editable ? kWindowColour : kInactiveBorderColour);
}

// "A (default), B or C": a tooltip's list of a choice's entries, the first being the default.
QString EntryList(const QStringList& entries)
{
    QString text;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (k > 0)
            text += k + 1 == entries.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        text += entries[k] + (k == 0 ? QStringLiteral(" (default)") : QString());
    }
    return text;
}

// The operators of a kind for the path, then those of the codes, as the table lists them.
QString OperatorTip(tessera::OperatorKind kind)
{
    QStringList path;
    QStringList codes;
    for (const tessera::OperatorName& op : tessera::Operators())
        if (op.kind == kind)
            (op.path ? path : codes).append(QString::fromUtf8(op.formName));
    return EntryList(path) + QStringLiteral("; ") + codes.join(QStringLiteral(", ")) + QStringLiteral(" for the codes");
}

QString ChoiceTip(tessera::ChoiceKind kind)
{
    QStringList entries;
    for (const tessera::ChoiceName* choice : tessera::ChoicesOf(kind))
        if (choice->classic)
            entries.append(QString::fromUtf8(choice->formName));
    return EntryList(entries);
}

QString FitnessTip()
{
    return QStringLiteral("How good a tour is: ") + ChoiceTip(tessera::ChoiceKind::Fitness);
}

QComboBox* FixedList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    return list;
}

QWidget* LabelledRow(const QString& label, QWidget* field, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    layout->addWidget(field, 1);
    return row;
}

// Names a control (the help names it the same way) and gives its one-line hint: the tooltip,
// and the status line at the bottom of the form.
template <typename W>
W* Described(W* control, const QString& name, const QString& hint)
{
    control->setAccessibleName(name);
    control->setToolTip(hint);
    control->setStatusTip(name + QStringLiteral(": ") + hint);
    return control;
}

void SetText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
}

// A list's entry by its index, or its first entry where the list has no such index.
void SelectOrFirst(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

}  // namespace

TFormularzForm::TFormularzForm(FormContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), copy_(context_.dane)
{
    setWindowTitle(QStringLiteral("Data Form"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    CreatePages();
    ConnectReactions();
    setFixedSize(QSize(427, 300).expandedTo(sizeHint()));
}

void TFormularzForm::CreatePages()
{
    PageControl = new QTabWidget(this);
    PageControl->addTab(CreateTaskPage(), QStringLiteral("Task"));
    PageControl->addTab(CreateOperatorsPage(), QStringLiteral("Operators"));
    PageControl->addTab(CreateDataPage(), QStringLiteral("Data"));
    PageControl->addTab(CreateWindowsPage(), QStringLiteral("Windows"));
    PageControl->addTab(CreateStopPage(), QStringLiteral("Stop"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    OKBtn->setToolTip(QStringLiteral("Check the entries and set up a new run from them"));
    CancelBtn->setToolTip(QStringLiteral("Close the form and keep the present run"));
    HelpBtn->setToolTip(QStringLiteral("Help on this page (F1)"));
    // The hint has a line of its own above the buttons and room for two: a choice's hint or a
    // copied command line is read whole, not cut at the OK button.
    HintLabel = new QLabel(this);
    HintLabel->setMinimumWidth(0);
    HintLabel->setWordWrap(true);
    HintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    HintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    HintLabel->setFixedHeight(2 * HintLabel->fontMetrics().lineSpacing() + 2);
    InstallHelpKey(this, [this] { return HelpContext(); });

    ParametersBtn = new QToolButton(this);
    ParametersBtn->setText(QStringLiteral("Parameters"));
    ParametersBtn->setToolTip(QStringLiteral("Save the entries as a parameters file, or copy them as a tessera-run command"));
    ParametersBtn->setPopupMode(QToolButton::InstantPopup);
    auto* parametersMenu = new QMenu(ParametersBtn);
    SaveParametersItem = parametersMenu->addAction(QStringLiteral("Save parameters..."));
    CopyCommandLineItem = parametersMenu->addAction(QStringLiteral("Copy as command line"));
    ParametersBtn->setMenu(parametersMenu);
    DefaultsBtn = new QPushButton(QStringLiteral("Defaults"), this);
    DefaultsBtn->setAutoDefault(false);
    DefaultsBtn->setToolTip(QStringLiteral("Put every entry back to the program's defaults (OK sets them up, Cancel keeps the present run)"));
    connect(DefaultsBtn, &QPushButton::clicked, this, [this] {
        context_.formPageIndex = PageControl->currentIndex();
        done(DefaultsChosen);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ParametersBtn);
    buttons->addWidget(DefaultsBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(HintLabel);
    layout->addLayout(buttons);
}

QWidget* TFormularzForm::CreateTaskPage()
{
    auto* page = new QWidget;
    ProblemGroup = Described(new RadioGroup(QStringLiteral("Problem"), page), QStringLiteral("Problem"),
                             QStringLiteral("The problem to solve: the travelling salesman (the only one)"));
    RepresentationGroup = Described(new RadioGroup(QStringLiteral("Representation"), page), QStringLiteral("Representation"),
                                    QStringLiteral("How a tour is written: Path (default), Ordinal or RCD code"));
    auto* tests = new QGroupBox(QStringLiteral("Tests"), page);
    TrialsEdit = Described(new QLineEdit(tests), QStringLiteral("Trials number"),
                           QStringLiteral("Runs in a test series, 1 and up (default 10)"));
    TestsCheck = Described(new QCheckBox(QStringLiteral("ON"), tests), QStringLiteral("Tests ON"),
                           QStringLiteral("Start repeats the whole run Trials number times and shows the results (default off)"));
    // One row, so the box is no taller than the Problem box beside it.
    auto* testsLayout = new QHBoxLayout(tests);
    testsLayout->addWidget(TestsCheck);
    testsLayout->addWidget(LabelledRow(QStringLiteral("Trials number"), TrialsEdit, tests), 1);

    AlgorithmGroup = Described(new RadioGroup(QStringLiteral("Algorithm"), page), QStringLiteral("Algorithm"),
                               QStringLiteral("Classic GA (default): selection, crossover and mutation; EAX GA: the edge "
                                              "assembly crossover, which reaches the optimum of large instances"));
    auto* eax = new QGroupBox(QStringLiteral("EAX GA"), page);
    EaxBox = eax;
    EaxChildrenEdit = Described(new QLineEdit(eax), QStringLiteral("Children per pair"),
                                QStringLiteral("Children made from each pair of tours in a generation, 1 to 1000 (default 30)"));
    EaxSelectionCombo = Described(FixedList(eax), QStringLiteral("EAX selection"),
                                  QStringLiteral("Which child replaces its parent: entropy-preserving keeps the population "
                                                 "diverse (default), greedy takes the shortest"));
    auto* eaxLayout = new QVBoxLayout(eax);
    eaxLayout->addWidget(LabelledRow(QStringLiteral("Children per pair"), EaxChildrenEdit, eax));
    eaxLayout->addWidget(LabelledRow(QStringLiteral("Selection"), EaxSelectionCombo, eax));

    // The EAX GA's box stands beside both the representation and the algorithm, so its two
    // rows get their full height.
    auto* layout = new QGridLayout(page);
    layout->addWidget(ProblemGroup, 0, 0, Qt::AlignTop);
    layout->addWidget(RepresentationGroup, 1, 0);
    layout->addWidget(tests, 0, 1, Qt::AlignTop);
    layout->addWidget(AlgorithmGroup, 2, 0);
    layout->addWidget(eax, 1, 1, 2, 1);
    return page;
}

QWidget* TFormularzForm::CreateOperatorsPage()
{
    auto* page = new QWidget;
    ElitistCheck = Described(new QCheckBox(QStringLiteral("Elitist policy"), page), QStringLiteral("Elitist policy"),
                             QStringLiteral("The best tour always survives into the next generation (default on)"));

    auto* selection = new QGroupBox(QStringLiteral("Selection"), page);
    FitnessCombo = Described(FixedList(selection), QStringLiteral("Fitness function"), FitnessTip());
    ScaleCheck = Described(new QCheckBox(QStringLiteral("Scale fitness"), selection), QStringLiteral("Scale fitness"),
                           QStringLiteral("Linear scaling: the best gets about twice the mean fitness (default on)"));
    SelectionCheck = Described(new QCheckBox(QStringLiteral("ON"), selection), QStringLiteral("Selection ON"),
                               QStringLiteral("Draw the next population by the chosen scheme (default on)"));
    SelectionCombo = Described(FixedList(selection), QStringLiteral("Selection scheme"),
                               QStringLiteral("Roulette by fitness (default), tournaments of Size tours, or linear "
                                              "ranking with Pressure"));
    TournamentSizeEdit = Described(new QLineEdit(selection), QStringLiteral("Tournament size"),
                                   QStringLiteral("Tours drawn for each tournament, the shortest wins, 2 to 10 (default 2)"));
    PressureEdit = Described(new QLineEdit(selection), QStringLiteral("Selection pressure"),
                             QStringLiteral("Linear ranking: expected copies of the best tour, 1 to 2 (default 1.5)"));
    auto* schemeSettings = new QWidget(selection);
    auto* settingsLayout = new QHBoxLayout(schemeSettings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(LabelledRow(QStringLiteral("Size"), TournamentSizeEdit, schemeSettings));
    settingsLayout->addWidget(LabelledRow(QStringLiteral("Pressure"), PressureEdit, schemeSettings));
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(LabelledRow(QStringLiteral("Scheme"), SelectionCombo, selection));
    selectionLayout->addWidget(schemeSettings);
    selectionLayout->addWidget(LabelledRow(QStringLiteral("Fitness function"), FitnessCombo, selection));
    selectionLayout->addWidget(ScaleCheck);
    selectionLayout->addWidget(SelectionCheck);

    auto* crossover = new QGroupBox(QStringLiteral("Crossover"), page);
    CrossProbEdit = Described(new QLineEdit(crossover), QStringLiteral("Crossover probability"),
                              QStringLiteral("Chance that a pair of parents is crossed, 0 to 1 (default 0.6)"));
    CrossTypeCombo = Described(FixedList(crossover), QStringLiteral("Crossover type"),
                               OperatorTip(tessera::OperatorKind::Crossover));
    OptimizationCombo = Described(FixedList(crossover), QStringLiteral("Optimization"),
                                  QStringLiteral("Local: keep the two shortest of two children and two parents (default None)"));
    CrossCheck = Described(new QCheckBox(QStringLiteral("ON"), crossover), QStringLiteral("Crossover ON"),
                           QStringLiteral("Cross pairs of tours in every generation (default on)"));
    auto* crossoverLayout = new QVBoxLayout(crossover);
    crossoverLayout->addWidget(LabelledRow(QStringLiteral("Probability"), CrossProbEdit, crossover));
    crossoverLayout->addWidget(LabelledRow(QStringLiteral("Type"), CrossTypeCombo, crossover));
    crossoverLayout->addWidget(LabelledRow(QStringLiteral("Optimization"), OptimizationCombo, crossover));
    crossoverLayout->addWidget(CrossCheck);

    auto* mutation = new QGroupBox(QStringLiteral("Mutation"), page);
    MutProbEdit = Described(new QLineEdit(mutation), QStringLiteral("Mutation probability"),
                            QStringLiteral("Chance that a tour is mutated, 0 to 1 (default 0.1)"));
    MutTypeCombo = Described(FixedList(mutation), QStringLiteral("Mutation type"),
                             OperatorTip(tessera::OperatorKind::Mutation));
    VariableCheck = Described(new QCheckBox(QStringLiteral("Variable"), mutation), QStringLiteral("Variable mutation"),
                              QStringLiteral("Mutation probability follows the population's diversity (default off)"));
    MutCheck = Described(new QCheckBox(QStringLiteral("ON"), mutation), QStringLiteral("Mutation ON"),
                         QStringLiteral("Mutate tours in every generation (default on)"));
    auto* mutationLayout = new QVBoxLayout(mutation);
    mutationLayout->addWidget(LabelledRow(QStringLiteral("Probability"), MutProbEdit, mutation));
    mutationLayout->addWidget(LabelledRow(QStringLiteral("Type"), MutTypeCombo, mutation));
    mutationLayout->addWidget(VariableCheck);
    mutationLayout->addWidget(MutCheck);

    EaxNoteLabel = new QLabel(QStringLiteral("The EAX GA makes its children by the edge assembly crossover and keeps a "
                                             "child by its own selection: these settings do not apply to it."), page);
    EaxNoteLabel->setWordWrap(true);
    EaxNoteLabel->setVisible(false);
    ClassicOnly = {ElitistCheck, selection, crossover, mutation};

    auto* layout = new QGridLayout(page);
    layout->addWidget(ElitistCheck, 0, 0);
    layout->addWidget(selection, 1, 0);
    layout->addWidget(crossover, 0, 1, 2, 1);
    layout->addWidget(mutation, 0, 2, 2, 1);
    layout->addWidget(EaxNoteLabel, 2, 0, 1, 3);
    return page;
}

QWidget* TFormularzForm::CreateDataPage()
{
    auto* page = new QWidget;
    SourceGroup = Described(new RadioGroup(QStringLiteral("Data Source"), page), QStringLiteral("Data Source"),
                            QStringLiteral("Where the cities come from: Random (default) or From file (.mst or TSPLIB .tsp)"));

    auto* filePanel = new QWidget(page);
    // Each button carries its words beside its icon, so a click on the words opens too.
    const auto fileButton = [&](const QString& text, QStyle::StandardPixmap icon, const QString& hint) {
        auto* button = Described(new QToolButton(filePanel), text, hint);
        button->setText(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setEnabled(false);
        return button;
    };
    OpenFileBtn = fileButton(QStringLiteral("Open File"), QStyle::SP_DialogOpenButton,
                             QStringLiteral("Choose a city file (.mst) or TSPLIB instance (.tsp) and count its cities"));
    CreateFileBtn = fileButton(QStringLiteral("Create File"), QStyle::SP_FileDialogNewFolder,
                               QStringLiteral("Open the city editor to place cities by hand and save them"));
    FileNameEdit = Described(new QLineEdit(filePanel), QStringLiteral("City file name"),
                             QStringLiteral("The city file chosen with Open File"));
    FileNameEdit->setReadOnly(true);
    SetBackground(FileNameEdit, kMenuColour);
    // Hidden with Random, it keeps its place, so the page does not move when the source changes.
    QSizePolicy keepPlace = FileNameEdit->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    FileNameEdit->setSizePolicy(keepPlace);
    FileNameEdit->setVisible(false);
    auto* fileLayout = new QGridLayout(filePanel);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(OpenFileBtn, 0, 0);
    fileLayout->addWidget(CreateFileBtn, 0, 1);
    fileLayout->setColumnStretch(2, 1);
    fileLayout->addWidget(FileNameEdit, 1, 0, 1, 3);

    CitiesEdit = Described(new QLineEdit(page), QStringLiteral("Cities number"),
                           QStringLiteral("Random cities to draw, 2 to 32767 (default 10); from a file, its count"));
    IndividualsEdit = Described(new QLineEdit(page), QStringLiteral("Individuals number"),
                                QStringLiteral("Tours in the population, 2 to 32767 (default 10)"));
    InitGroup = Described(new RadioGroup(QStringLiteral("Initial tours"), page), QStringLiteral("Initial tours"),
                          QStringLiteral("First tours: ") + ChoiceTip(tessera::ChoiceKind::InitialTours));

    BestKnownEdit = Described(new QLineEdit(page), QStringLiteral("Best known length"),
                              QStringLiteral("Optimal tour length: the views show the gap to it in percent (default empty: "
                                             "NAME.opt.tour next to a .tsp, else none)"));
    BestKnownEdit->setPlaceholderText(kNoOptimumText);

    auto* layout = new QGridLayout(page);
    layout->addWidget(SourceGroup, 0, 0);
    layout->addWidget(filePanel, 0, 1, Qt::AlignTop);
    layout->addWidget(LabelledRow(QStringLiteral("Cities number"), CitiesEdit, page), 1, 0);
    layout->addWidget(LabelledRow(QStringLiteral("Individuals number"), IndividualsEdit, page), 2, 0);
    layout->addWidget(LabelledRow(QStringLiteral("Best known length"), BestKnownEdit, page), 3, 0);
    layout->addWidget(InitGroup, 1, 1, 3, 1);
    ClassicOnly << InitGroup;
    return page;
}

QWidget* TFormularzForm::CreateWindowsPage()
{
    auto* page = new QWidget;
    LogCheck = Described(new QCheckBox(QStringLiteral("Log Window"), page), QStringLiteral("Log Window"),
                         QStringLiteral("Open the text log of the run (default on)"));
    TourCheck = Described(new QCheckBox(QStringLiteral("Tour Window"), page), QStringLiteral("Tour Window"),
                          QStringLiteral("Open the drawing of the best tour (default on)"));
    LineCheck = Described(new QCheckBox(QStringLiteral("Line Graph"), page), QStringLiteral("Line Graph"),
                          QStringLiteral("Open the graph of fitness and length per generation (default on)"));
    OnlineCheck = Described(new QCheckBox(QStringLiteral("Draw on-line"), page), QStringLiteral("Draw on-line"),
                            QStringLiteral("Line graph drawn while the run goes; off: shown when it stops (default on)"));
    BarCheck = Described(new QCheckBox(QStringLiteral("Bar Graph"), page), QStringLiteral("Bar Graph"),
                         QStringLiteral("Open the bar graph of the present population (default off)"));
    auto* layout = new QGridLayout(page);
    layout->addWidget(LogCheck, 0, 0);
    layout->addWidget(TourCheck, 1, 0);
    layout->addWidget(LineCheck, 2, 0);
    layout->addWidget(OnlineCheck, 2, 1);
    layout->addWidget(BarCheck, 3, 0);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TFormularzForm::CreateStopPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Stop conditions"), page);
    StopRadio1 = Described(new QRadioButton(group), QStringLiteral("Stop after a number of generations"),
                           QStringLiteral("Stop when the run has made the number of generations given, counted from its set-up"));
    StopEdit1 = Described(new QLineEdit(group), QStringLiteral("Number of generations"),
                          QStringLiteral("Generations the run makes, Pauses and Steps included, 1 and up (default 100)"));
    StopRadio2 = Described(new QRadioButton(group), QStringLiteral("Stop after generations without improvement"),
                           QStringLiteral("Stop when the best length has not improved for so many generations (default)"));
    StopEdit2 = Described(new QLineEdit(group), QStringLiteral("Generations without improvement"),
                          QStringLiteral("Generations without a shorter tour before the run stops, 1 and up (default 100)"));
    StopRadio3 = Described(new QRadioButton(group), QStringLiteral("Stop when the population has converged"),
                           QStringLiteral("EAX GA: stop when its last stage has stopped improving or every tour is as "
                                          "short as the best"));
    auto* layout = new QGridLayout(group);
    layout->addWidget(StopRadio1, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("After"), group), 0, 1);
    layout->addWidget(StopEdit1, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("generations"), group), 0, 3);
    layout->addWidget(StopRadio2, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("After"), group), 1, 1);
    layout->addWidget(StopEdit2, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("generations without improvement"), group), 1, 3);
    layout->addWidget(StopRadio3, 2, 0);
    ConvergedLabel = new QLabel(QStringLiteral("When the population has converged (EAX GA)"), group);
    layout->addWidget(ConvergedLabel, 2, 1, 1, 3);
    layout->setColumnStretch(4, 1);

    auto* seed = new QGroupBox(QStringLiteral("Seed"), page);
    SeedClockRadio = Described(new QRadioButton(QStringLiteral("from the clock"), seed), QStringLiteral("Seed from the clock"),
                               QStringLiteral("Each set-up takes a new seed from the clock; the log shows it (default)"));
    SeedFixedRadio = Described(new QRadioButton(QStringLiteral("fixed:"), seed), QStringLiteral("Fixed seed"),
                               QStringLiteral("Every set-up and Reload repeats the same run; trial k of a test series uses seed + k"));
    SeedEdit = Described(new QLineEdit(seed), QStringLiteral("Seed"),
                         QStringLiteral("The fixed seed, 0 to 4294967295; tessera-run --seed with it repeats the run"));
    auto* seedLayout = new QHBoxLayout(seed);
    seedLayout->addWidget(SeedClockRadio);
    seedLayout->addWidget(SeedFixedRadio);
    seedLayout->addWidget(SeedEdit);
    seedLayout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addWidget(seed);
    pageLayout->addStretch(1);
    return page;
}

void TFormularzForm::ConnectReactions()
{
    connect(RepresentationGroup, &RadioGroup::changed, this, &TFormularzForm::RepresentationChanged);
    connect(AlgorithmGroup, &RadioGroup::changed, this, &TFormularzForm::AlgorithmChanged);
    connect(SourceGroup, &RadioGroup::changed, this, &TFormularzForm::DataSourceChanged);
    connect(TestsCheck, &QCheckBox::toggled, this, &TFormularzForm::TestsChanged);
    for (QCheckBox* box : {LogCheck, TourCheck, LineCheck, BarCheck})
        connect(box, &QCheckBox::toggled, this, &TFormularzForm::WindowChoiceChanged);
    for (QRadioButton* button : {StopRadio1, StopRadio2, StopRadio3})
        connect(button, &QRadioButton::toggled, this, &TFormularzForm::StopChoiceChanged);
    connect(SeedFixedRadio, &QRadioButton::toggled, this, &TFormularzForm::SeedChoiceChanged);
    connect(SelectionCombo, &QComboBox::currentIndexChanged, this, &TFormularzForm::SelectionSchemeChanged);
    connect(OKBtn, &QPushButton::clicked, this, &TFormularzForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TFormularzForm::HelpBtnClick);
    connect(OpenFileBtn, &QToolButton::clicked, this, &TFormularzForm::OpenFileClick);
    connect(CreateFileBtn, &QToolButton::clicked, this, &TFormularzForm::CreateFileClick);
    connect(SaveParametersItem, &QAction::triggered, this, &TFormularzForm::SaveParametersClick);
    connect(CopyCommandLineItem, &QAction::triggered, this, &TFormularzForm::CopyCommandLineClick);
}

bool TFormularzForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        HintLabel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TFormularzForm::showEvent(QShowEvent* event)
{
    // Filled once: a dialog shown again keeps what the user typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
        // The lists and radio groups are filled only now: the form grows to hold them unsquashed.
        setFixedSize(size().expandedTo(sizeHint()));
    }
    QDialog::showEvent(event);
}

// Every value comes from Dane, not from the private copy; setting a control runs its reaction
// whenever its state changes, so the order of the pages matters.
void TFormularzForm::FormShow()
{
    const tessera::DaneRec& dane = context_.dane;
    ShowTaskPage(dane);
    ShowOperatorsPage(dane);
    ShowDataPage(dane);
    ShowWindowsPage(dane);
    ShowStopPage(dane);
    ShowAlgorithm(dane);
    if (context_.formPageIndex >= 0 && context_.formPageIndex < PageControl->count())
        PageControl->setCurrentIndex(context_.formPageIndex);
}

void TFormularzForm::ShowTaskPage(const tessera::DaneRec& dane)
{
    ProblemGroup->addItem(QStringLiteral("Traveling Salesman (TSP)"));
    ProblemGroup->setItemIndex(dane.Zadanie);
    for (const tessera::RepresentationName& r : tessera::Representations())
        RepresentationGroup->addItem(QString::fromLatin1(r.formName));
    RepresentationGroup->setItemIndex(tessera::Index(dane.Kodowanie));
    TrialsEdit->setText(IntegerText(dane.Ileprob));
    TestsCheck->setChecked(dane.czytesty);
    if (!TestsCheck->isChecked())
        SetEditable(TrialsEdit, false);
    EaxChildrenEdit->setText(IntegerText(dane.eaxChildren));
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::EaxSelection))
        EaxSelectionCombo->addItem(QString::fromLatin1(c->formName));
    EaxSelectionCombo->setCurrentIndex(tessera::Index(dane.eaxSelection));
}

// Last, once every page is filled: the algorithm decides what the other pages offer.
void TFormularzForm::ShowAlgorithm(const tessera::DaneRec& dane)
{
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::Algorithm))
        AlgorithmGroup->addItem(QString::fromLatin1(c->formName));
    AlgorithmGroup->setItemIndex(tessera::Index(dane.algorithm));
    // The record's stop and population, not those choosing the EAX GA picks.
    ShowStop(dane.Warwstrzymania);
    IndividualsEdit->setText(IntegerText(dane.Ileosobnikow));
    ApplyAlgorithm(dane.algorithm);
}

void TFormularzForm::ShowOperatorsPage(const tessera::DaneRec& dane)
{
    SelectionCheck->setChecked(dane.czyselekcja);
    ElitistCheck->setChecked(dane.czypodmiana);
    ScaleCheck->setChecked(dane.czyscalefitness);
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::Fitness))
        FitnessCombo->addItem(QString::fromLatin1(c->formName));
    FitnessCombo->setCurrentIndex(tessera::Index(dane.Typfitness));
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::Optimisation))
        OptimizationCombo->addItem(QString::fromLatin1(c->formName));
    OptimizationCombo->setCurrentIndex(tessera::Index(dane.Typoptymal));
    CrossCheck->setChecked(dane.czykrzyz);
    CrossProbEdit->setText(RealText(dane.Prawkrzyz));
    SelectOrFirst(CrossTypeCombo, tessera::Index(dane.Typkrzyz));
    MutCheck->setChecked(dane.czymutacja);
    MutProbEdit->setText(RealText(dane.Prawmutacji));
    SelectOrFirst(MutTypeCombo, tessera::Index(dane.Typmutacji));
    VariableCheck->setChecked(dane.czyzmiennamutacja);
    for (const tessera::OperatorName& op : tessera::Operators())
        if (op.kind == tessera::OperatorKind::Selection)
            SelectionCombo->addItem(QString::fromLatin1(op.formName));
    TournamentSizeEdit->setText(IntegerText(dane.tournamentSize));
    PressureEdit->setText(RealText(dane.selectionPressure));
    SelectionCombo->setCurrentIndex(tessera::Index(dane.selection));
    SelectionSchemeChanged(SelectionCombo->currentIndex());
}

void TFormularzForm::ShowDataPage(const tessera::DaneRec& dane)
{
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::DataSource))
        SourceGroup->addItem(QString::fromLatin1(c->formName));
    SourceGroup->setItemIndex(tessera::Index(dane.Zrdanych));
    for (const tessera::ChoiceName* c : tessera::ChoicesOf(tessera::ChoiceKind::InitialTours))
        InitGroup->addItem(QString::fromLatin1(c->formName));
    InitGroup->setItemIndex(tessera::Index(dane.Inittrasy));
    SetText(FileNameEdit, QString::fromStdString(dane.Plikmiast));
    CitiesEdit->setText(IntegerText(dane.Ilemiast));
    IndividualsEdit->setText(IntegerText(dane.Ileosobnikow));
    BestKnownEdit->setText(dane.bestKnownLength > 0.0 ? RealText(dane.bestKnownLength) : QString());
    if (dane.Zrdanych == tessera::DataSource::File && !dane.Plikmiast.empty())
        ShowOptimumHint(QString::fromStdString(dane.Plikmiast));
}

void TFormularzForm::ShowWindowsPage(const tessera::DaneRec& dane)
{
    LogCheck->setChecked(dane.czylog);
    TourCheck->setChecked(dane.czytrasa);
    LineCheck->setChecked(dane.czywykline);
    BarCheck->setChecked(dane.czywykbar);
    OnlineCheck->setChecked(dane.czyonline);
}

void TFormularzForm::ShowStopPage(const tessera::DaneRec& dane)
{
    StopEdit1->setText(IntegerText(dane.Ilepokolen));
    StopEdit2->setText(IntegerText(dane.Ilepokolenbezpopr));
    ShowStop(dane.Warwstrzymania);
    SeedEdit->setText(QString::number(dane.seed));
    (dane.fixedSeed ? SeedFixedRadio : SeedClockRadio)->setChecked(true);
    SeedChoiceChanged();
}

void TFormularzForm::ShowStop(tessera::StopCondition stop)
{
    if (stop == tessera::StopCondition::Generations) {
        StopRadio1->setChecked(true);
        StopEdit2->setEnabled(false);
    } else if (stop == tessera::StopCondition::NoImprovement) {
        StopRadio2->setChecked(true);
        StopEdit1->setEnabled(false);
    } else if (stop == tessera::StopCondition::Converged) {
        StopRadio3->setChecked(true);
    }
}

// The lists offer the operators of the representation. Only OK writes the record: a choice the new
// representation does not offer falls back to the list's first entry here, and Cancel leaves the
// run already set up with its own operators.
void TFormularzForm::RepresentationChanged(int index)
{
    const int crossover = CrossTypeCombo->count() > 0 ? CrossTypeCombo->currentIndex() : tessera::Index(context_.dane.Typkrzyz);
    const int mutation = MutTypeCombo->count() > 0 ? MutTypeCombo->currentIndex() : tessera::Index(context_.dane.Typmutacji);
    CrossTypeCombo->clear();
    MutTypeCombo->clear();
    // Every representation but the path offers the classic operators.
    const auto representation =
        index == tessera::Index(tessera::Representation::Path) ? tessera::Representation::Path : tessera::Representation::Ordinal;
    for (const tessera::OperatorName& op : tessera::Operators()) {
        if (!tessera::Offers(op, representation) || op.kind == tessera::OperatorKind::Selection)
            continue;
        QComboBox* list = op.kind == tessera::OperatorKind::Crossover ? CrossTypeCombo : MutTypeCombo;
        list->addItem(QString::fromLatin1(op.formName));
    }
    SelectOrFirst(CrossTypeCombo, crossover);
    SelectOrFirst(MutTypeCombo, mutation);
}

void TFormularzForm::AlgorithmChanged(int index)
{
    const auto algorithm = tessera::Algorithm{index};
    // A population of ten is the classic GA's default; the EAX GA wants about a hundred tours.
    if (algorithm == tessera::Algorithm::Eax && IndividualsEdit->text().trimmed().toInt() < MinimalEaxPopulation)
        IndividualsEdit->setText(IntegerText(DefaultEaxPopulation));
    // Choosing the EAX GA takes its own stop, as tessera-run does (the run ends with a last search
    // for a shorter tour then); going back to the classic GA gives that stop up for the one the
    // classic GA had before (ApplyAlgorithm).
    if (algorithm == tessera::Algorithm::Eax && !StopRadio3->isChecked())
        classicStop_ = StopRadio1->isChecked() ? tessera::StopCondition::Generations : tessera::StopCondition::NoImprovement;
    ApplyAlgorithm(algorithm);
    if (algorithm == tessera::Algorithm::Eax)
        ShowStop(tessera::DefaultStop(algorithm));
}

// The EAX GA works on path tours with operators of its own, and its stop on convergence is its alone.
void TFormularzForm::ApplyAlgorithm(tessera::Algorithm algorithm)
{
    const bool eax = algorithm == tessera::Algorithm::Eax;
    if (eax && RepresentationGroup->itemIndex() != tessera::Index(tessera::Representation::Path))
        RepresentationGroup->setItemIndex(tessera::Index(tessera::Representation::Path));
    RepresentationGroup->setEnabled(!eax);
    for (QWidget* w : ClassicOnly)
        w->setEnabled(!eax);
    EaxNoteLabel->setVisible(eax);
    EaxBox->setEnabled(eax);
    StopRadio3->setEnabled(eax);
    ConvergedLabel->setEnabled(eax);  // greyed with its button, so it does not read as a choice
    if (!eax && StopRadio3->isChecked())
        ShowStop(classicStop_);
}

void TFormularzForm::DataSourceChanged(int index)
{
    const bool fromFile = index == tessera::Index(tessera::DataSource::File);
    OpenFileBtn->setEnabled(fromFile);
    CreateFileBtn->setEnabled(fromFile);
    FileNameEdit->setVisible(fromFile);
    SetEditable(CitiesEdit, !fromFile);
    if (fromFile) {
        FileNameEdit->clear();
        CitiesEdit->clear();
    } else {
        CitiesEdit->setText(IntegerText(context_.dane.Ilemiast));
    }
}

void TFormularzForm::TestsChanged(bool checked)
{
    const tessera::DaneRec& dane = context_.dane;
    SetEditable(TrialsEdit, checked);
    QCheckBox* const boxes[] = {LogCheck, TourCheck, LineCheck, BarCheck};
    if (checked) {
        TrialsEdit->setText(IntegerText(dane.Ileprob));
        for (size_t k = 0; k < std::size(boxes); ++k) {
            windowsBeforeTests_[k] = boxes[k]->isChecked();
            boxes[k]->setChecked(false);
        }
        return;
    }
    // The boxes come back as they were before Tests ON was checked. A record set up for a test
    // series has them all off (and so has a form opened on one): then the record's windows, or
    // the default windows where it names none, so the next run opens windows again.
    const auto anyOn = [](const WindowChoice& choice) { return std::ranges::find(choice, true) != choice.end(); };
    const tessera::DaneRec defaults;
    WindowChoice back = windowsBeforeTests_;
    if (!anyOn(back))
        back = {dane.czylog, dane.czytrasa, dane.czywykline, dane.czywykbar};
    if (!anyOn(back))
        back = {defaults.czylog, defaults.czytrasa, defaults.czywykline, defaults.czywykbar};
    for (size_t k = 0; k < std::size(boxes); ++k)
        boxes[k]->setChecked(back[k]);
}

void TFormularzForm::WindowChoiceChanged()
{
    context_.tileNextLayout = true;
}

void TFormularzForm::StopChoiceChanged()
{
    if (StopRadio1->isChecked()) {
        StopEdit1->setEnabled(true);
        StopEdit2->setEnabled(false);
    } else if (StopRadio2->isChecked()) {
        StopEdit1->setEnabled(false);
        StopEdit2->setEnabled(true);
    } else if (StopRadio3->isChecked()) {
        StopEdit1->setEnabled(false);
        StopEdit2->setEnabled(false);
    }
}

void TFormularzForm::SeedChoiceChanged()
{
    SeedEdit->setEnabled(SeedFixedRadio->isChecked());
}

// Only the roulette reads fitness, so the fitness function and its scaling are greyed for the
// other schemes, and their hints say why.
void TFormularzForm::SelectionSchemeChanged(int index)
{
    const bool roulette = index == tessera::Index(tessera::SelectionScheme::Roulette);
    TournamentSizeEdit->setEnabled(index == tessera::Index(tessera::SelectionScheme::Tournament));
    PressureEdit->setEnabled(index == tessera::Index(tessera::SelectionScheme::Ranking));
    FitnessCombo->setEnabled(roulette);
    ScaleCheck->setEnabled(roulette);
    const QString unused = QStringLiteral("Used by the roulette only: tournament and ranking compare the tours' lengths");
    Described(FitnessCombo, QStringLiteral("Fitness function"),
              roulette ? FitnessTip() : unused);
    Described(ScaleCheck, QStringLiteral("Scale fitness"),
              roulette ? QStringLiteral("Linear scaling: the best gets about twice the mean fitness (default on)") : unused);
}

void TFormularzForm::OpenFileClick()
{
    DialogService::OpenRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kCityFilter;
    request.folder = StartFolder(QStringLiteral("mst"));
    const QString chosen = Dialogs().openFile(this, request);
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    RememberSaveFolder(path);
    const tessera::CityFileResult file = tessera::CountFileCities(path.toStdString());
    if (!file.conversionError.empty()) {
        Dialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                          QString::fromStdString(file.conversionError), QMessageBox::Ok);
        return;
    }
    if (file.count == 0) {
        const QString text = file.readError.empty() ? QStringLiteral("Wrong file format *.mst")
                                                    : QString::fromStdString(file.readError);
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
        return;
    }
    SetText(FileNameEdit, path);
    CitiesEdit->setText(IntegerText(file.count));
    // The classic GA's rows hold at most MaxCities cities; a larger instance is the EAX GA's.
    if (file.count > tessera::MaxCities && AlgorithmGroup->itemIndex() != tessera::Index(tessera::Algorithm::Eax)) {
        AlgorithmGroup->setItemIndex(tessera::Index(tessera::Algorithm::Eax));
        HintLabel->setText(QStringLiteral("%1 cities: the classic GA takes at most %2, so the EAX GA is chosen.")
                               .arg(file.count)
                               .arg(tessera::MaxCities));
    }
    ShowOptimalLength(path);
    NoteRecentFile(RecentKind::Cities, path);
}

// A length entered for the cities chosen before means nothing for these, so the field is
// emptied; left empty, the run measures its gap to the optimal tour next to the instance, whose
// length the field then shows in grey.
void TFormularzForm::ShowOptimalLength(const QString& path)
{
    BestKnownEdit->clear();
    ShowOptimumHint(path);
}

void TFormularzForm::ShowOptimumHint(const QString& path)
{
    BestKnownEdit->setPlaceholderText(kNoOptimumText);
    const tessera::TsplibRead<tessera::TsplibInstance> instance = tessera::ReadTsplibFile(path.toStdString());
    if (!instance.ok())
        return;  // a city file, which has no optimal tour
    const std::string instancePath = path.toStdString();
    const tessera::TsplibRead<double> optimal =
        tessera::OptimalTourLength(instancePath, instance.value.metric, instance.value.points);
    if (optimal.ok() && optimal.value > 0.0)
        BestKnownEdit->setPlaceholderText(
            QStringLiteral("%1 (%2)").arg(RealText(optimal.value),
                                          QFileInfo(QString::fromStdString(tessera::OptimalTourPath(instancePath))).fileName()));
}

// The file the editor saved can become the run's city file at once, if the user wants.
void TFormularzForm::CreateFileClick()
{
    TFormMiastaIn editor(this);
    editor.exec();
    const QString saved = editor.SavedPath();
    if (saved.isEmpty())
        return;
    NoteRecentFile(RecentKind::Cities, saved);
    const QString question = QStringLiteral("Use the file just saved, %1, as the city file of this form?")
                                 .arg(QFileInfo(saved).fileName());
    if (Dialogs().message(this, QMessageBox::Question, QStringLiteral("Data Form"), question,
                          QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        UseCityFile(saved);
}

// Counted as Open File counts it; a file that does not count leaves the form as it was.
bool TFormularzForm::UseCityFile(const QString& path)
{
    const tessera::CityFileResult file = tessera::CountFileCities(path.toStdString());
    if (file.failed())
        return false;
    SourceGroup->setItemIndex(tessera::Index(tessera::DataSource::File));
    SetText(FileNameEdit, path);
    CitiesEdit->setText(IntegerText(file.count));
    // The classic GA's rows hold at most MaxCities cities; a larger instance is the EAX GA's.
    if (file.count > tessera::MaxCities && AlgorithmGroup->itemIndex() != tessera::Index(tessera::Algorithm::Eax)) {
        AlgorithmGroup->setItemIndex(tessera::Index(tessera::Algorithm::Eax));
        HintLabel->setText(QStringLiteral("%1 cities: the classic GA takes at most %2, so the EAX GA is chosen.")
                               .arg(file.count)
                               .arg(tessera::MaxCities));
    }
    ShowOptimalLength(path);
    return true;
}

void TFormularzForm::HelpBtnClick()
{
    ShowHelpTopic(this, HelpContext());
}

int TFormularzForm::HelpContext() const
{
    return PageControl->currentIndex() + ::HelpContext::FormTask;
}

FormEntries TFormularzForm::Entries() const
{
    FormEntries e;
    e.zadanie = ProblemGroup->itemIndex();
    e.kodowanie = RepresentationGroup->itemIndex();
    e.czytesty = TestsCheck->isChecked();
    e.ileprob = TrialsEdit->text();
    e.ileosobnikow = IndividualsEdit->text();
    e.prawkrzyz = CrossProbEdit->text();
    e.prawmutacji = MutProbEdit->text();
    e.zrdanych = SourceGroup->itemIndex();
    e.plikmiast = FileNameEdit->text();
    e.inittrasy = InitGroup->itemIndex();
    e.ilemiast = CitiesEdit->text();
    e.czylog = LogCheck->isChecked();
    e.czywykline = LineCheck->isChecked();
    e.czywykbar = BarCheck->isChecked();
    e.czytrasa = TourCheck->isChecked();
    e.czyonline = OnlineCheck->isChecked();
    e.stopChoice = StopRadio1->isChecked()   ? tessera::Index(tessera::StopCondition::Generations)
                   : StopRadio2->isChecked() ? tessera::Index(tessera::StopCondition::NoImprovement)
                   : StopRadio3->isChecked() ? tessera::Index(tessera::StopCondition::Converged)
                                             : -1;
    e.ilepokolen = StopEdit1->text();
    e.ilepokolenbezpopr = StopEdit2->text();
    e.typkrzyz = CrossTypeCombo->currentIndex();
    e.typmutacji = MutTypeCombo->currentIndex();
    e.typfitness = FitnessCombo->currentIndex();
    e.typoptymal = OptimizationCombo->currentIndex();
    e.czyselekcja = SelectionCheck->isChecked();
    e.czypodmiana = ElitistCheck->isChecked();
    e.czyscalefitness = ScaleCheck->isChecked();
    e.czykrzyz = CrossCheck->isChecked();
    e.czymutacja = MutCheck->isChecked();
    e.czyzmiennamutacja = VariableCheck->isChecked();
    e.selection = SelectionCombo->currentIndex();
    e.tournamentSize = TournamentSizeEdit->text();
    e.selectionPressure = PressureEdit->text();
    e.bestKnownLength = BestKnownEdit->text();
    e.fixedSeed = SeedFixedRadio->isChecked();
    e.seed = SeedEdit->text();
    e.algorithm = AlgorithmGroup->itemIndex();
    e.eaxChildren = EaxChildrenEdit->text();
    e.eaxSelection = EaxSelectionCombo->currentIndex();
    e.pageIndex = PageControl->currentIndex();
    return e;
}

bool TFormularzForm::ValidateForm()
{
    return ShowVerdict(ValidateEntries(Entries(), copy_, context_.formPageIndex));
}

bool TFormularzForm::CheckedEntries(tessera::DaneRec& record)
{
    record = copy_;
    int pageIndex = 0;
    return ShowVerdict(ValidateEntries(Entries(), record, pageIndex));
}

bool TFormularzForm::ShowVerdict(const FormVerdict& verdict)
{
    if (!verdict.cityFileError.isEmpty()) {
        Dialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), verdict.cityFileError,
                          QMessageBox::Ok);
        PointAtField(verdict.field);
        return false;
    }
    if (!verdict.error.isEmpty()) {
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("Form Error : ") + verdict.error, QMessageBox::Ok);
        PointAtField(verdict.field);
        return false;
    }
    return true;
}

QLineEdit* TFormularzForm::FieldControl(FormField field) const
{
    switch (field) {
    case FormField::TrialsNumber: return TrialsEdit;
    case FormField::IndividualsNumber: return IndividualsEdit;
    case FormField::CrossoverProbability: return CrossProbEdit;
    case FormField::MutationProbability: return MutProbEdit;
    case FormField::CityFile: return FileNameEdit;
    case FormField::CitiesNumber: return CitiesEdit;
    case FormField::Generations: return StopEdit1;
    case FormField::GenerationsWithoutImprovement: return StopEdit2;
    case FormField::BestKnownLength: return BestKnownEdit;
    case FormField::Seed: return SeedEdit;
    case FormField::EaxChildren: return EaxChildrenEdit;
    case FormField::TournamentSize: return TournamentSizeEdit;
    case FormField::SelectionPressure: return PressureEdit;
    case FormField::None: break;
    }
    return nullptr;
}

void TFormularzForm::PointAtField(FormField field)
{
    QLineEdit* edit = FieldControl(field);
    if (edit == nullptr)
        return;
    for (int page = 0; page < PageControl->count(); ++page) {
        if (PageControl->widget(page)->isAncestorOf(edit))
            PageControl->setCurrentIndex(page);
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void TFormularzForm::SaveParametersClick()
{
    tessera::DaneRec record;
    if (!CheckedEntries(record))
        return;
    const DialogService::SaveRequest request = ParametersSaveRequest();
    const DialogService::SaveAnswer answer = SettleSaveType(Dialogs().saveFile(this, request), request.filter);
    const QString question = QStringLiteral("File ") + answer.path + QStringLiteral(" has already exist \n Replace it?");
    if (!answer.accepted || !ConfirmOverwrite(this, answer.path, question))
        return;
    if (SaveBytes(this, answer.path, QByteArray::fromStdString(tessera::ParameterFileText(record)))) {
        RememberSaveFolder(answer.path);
        NoteRecentFile(RecentKind::Parameters, answer.path);
    }
}

void TFormularzForm::CopyCommandLineClick()
{
    tessera::DaneRec record;
    if (!CheckedEntries(record))
        return;
    const QString line = QString::fromStdString(tessera::CommandLineText(record));
    QGuiApplication::clipboard()->setText(line);
    // The hint line wraps between whole arguments only: a break inside "--selection" would
    // read as two words.
    QString shown = QStringLiteral("Copied: <nobr>tessera-run</nobr>");
    for (const std::string& argument : tessera::CommandLineArguments(record))
        shown += QStringLiteral(" <nobr>%1</nobr>").arg(QString::fromStdString(argument).toHtmlEscaped());
    HintLabel->setText(shown);
    HintLabel->setToolTip(line);
}

void TFormularzForm::OKBtnClick()
{
    if (!ValidateForm())
        return;
    context_.setUpRun(copy_);
    accept();
}

