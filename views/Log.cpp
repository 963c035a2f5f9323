#include "views/Log.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "services/Dialogs.h"
#include "services/SafeSave.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "services/Fonts.h"
#include "engine/Population.h"
#include "run/RunState.h"
#include "views/LogReports.h"

namespace {

const QColor HeaderBlue(0, 0, 255);

// The log's two fonts: "Courier New" fixed pitch, or "MS Sans Serif"; where the machine has no
// such face, the nearest one of the same pitch.
QFont LogFont(bool fixed, int pointSize)
{
    QFont font = fixed ? ChosenFont(QStringLiteral("Courier New"), Pitch::Fixed)
                       : ChosenFont(QStringLiteral("MS Sans Serif"), Pitch::Proportional);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

}  // namespace

TLogForm::TLogForm(tessera::RunState& run, ViewOptions& options, ViewSlot& slot, QWidget* parent)
    : TRunView(run, slot, parent), options_(options)
{
    slot_.open = true;
    setAttribute(Qt::WA_DeleteOnClose);
    RichEdit = new QTextEdit(this);
    RichEdit->setReadOnly(true);
    RichEdit->setUndoRedoEnabled(false);  // nothing to undo in a read-only log, and its reports run to megabytes
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    setWidget(RichEdit);
    CreatePopupMenu();
    connect(RichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(RichEdit->viewport()->mapToGlobal(pos)); });
    ApplyFont();
    CaretToEnd();
    setWindowTitle(QStringLiteral("Log Window"));
    RichEdit->setToolTip(QStringLiteral("Text reports of the run; right-click for Show, Option, Gene, Statistics, Summary, Auto show"));
    RichEdit->setStatusTip(QStringLiteral("Log Window: right-click to write a report or set what is written after every generation (F1: help)"));
    InstallHelpKey(this, HelpContext::LogWindow);
    resize(457, 281);
    if (auto* area = qobject_cast<QMdiArea*>(parent)) {
        area->addSubWindow(this);
        show();
    }
}

QAction* TLogForm::AddItem(QMenu* menu, const QString& caption, bool checkable, bool checked)
{
    QAction* item = menu->addAction(caption);
    item->setCheckable(checkable);
    item->setChecked(checked);
    return item;
}

void TLogForm::CreatePopupMenu()
{
    PopupMenu = new QMenu(this);
    QMenu* show = PopupMenu->addMenu(QStringLiteral("Show"));
    PopItemPiszPopul = AddItem(show, QStringLiteral("Population"));
    Bestsofar1 = AddItem(show, QStringLiteral("Best so far"));
    PopItemPiszDaneWej = AddItem(show, QStringLiteral("Input Data"));
    PopItemPiszMiasta = AddItem(show, QStringLiteral("Cities co-ordinates"));
    PopItemPiszOdleglosci = AddItem(show, QStringLiteral("Matrix of Distances"));
    QMenu* option = PopupMenu->addMenu(QStringLiteral("Option"));
    PopItemCzcionka1 = AddItem(option, QStringLiteral("Fixed Font"), true, options_.LogFixedFont);
    PopItemClearAll1 = AddItem(option, QStringLiteral("Clear All"));
    PopItemGeny = AddItem(PopupMenu, QStringLiteral("Gene"), true, options_.LogShowGenes);
    PopItemStatys = AddItem(PopupMenu, QStringLiteral("Statistics"), true, options_.LogShowStatistics);
    PopItemPodsum = AddItem(PopupMenu, QStringLiteral("Summary"), true, options_.LogShowSummary);
    PopItemAutoShow = AddItem(PopupMenu, QStringLiteral("Auto show "), true, options_.LogAutoShow);
    for (QMenu* menu : {PopupMenu, show, option})
        for (QAction* item : menu->actions())
            if (!item->menu())
                connect(item, &QAction::triggered, this, [this, item] { PopUpMenuClick(item); });
}

void TLogForm::PopUpMenuClick(QAction* sender)
{
    // While a long report is written, its progress dialog holds the input; a click that still
    // comes through writes nothing in the middle of it.
    if (filling_ && sender != PopItemGeny && sender != PopItemStatys && sender != PopItemPodsum
        && sender != PopItemAutoShow && sender != PopItemClearAll1)
        return;
    if (sender == PopItemGeny)
        options_.LogShowGenes = sender->isChecked();
    else if (sender == PopItemStatys)
        options_.LogShowStatistics = sender->isChecked();
    else if (sender == PopItemPodsum)
        options_.LogShowSummary = sender->isChecked();
    else if (sender == PopItemAutoShow)
        options_.LogAutoShow = sender->isChecked();
    else if (sender == PopItemPiszDaneWej)
        ShowInputData(run_.Dane);
    else if (sender == PopItemPiszMiasta)
        ShowCitiesCoordinates();
    else if (sender == PopItemPiszOdleglosci)
        ShowDistances();
    else if (sender == Bestsofar1)
        ShowBestSoFar();
    else if (sender == PopItemPiszPopul)
        ShowPopulation(true, true, true, true);
    else if (sender == PopItemCzcionka1) {
        options_.LogFixedFont = sender->isChecked();
        ApplyFont();
        CaretToEnd();
    } else if (sender == PopItemClearAll1 && AskClearAll())
        ClearAll();
}

// Emptying the log cannot be undone, so a log with text asks first.
bool TLogForm::AskClearAll()
{
    if (empty_)
        return true;
    return Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Clear All"),
                             QStringLiteral("Clear the whole log? Its text cannot be brought back."),
                             QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TLogForm::ShowInputData(const tessera::DaneRec& dane)
{
    AddLines(InputDataReport(dane));
    AddLines(RunSourceReport(run_));
}

void TLogForm::ShowCitiesCoordinates()
{
    if (filling_)
        return;
    const QStringList lines = CitiesReport(run_);
    AddLine(lines.front());
    WriteInSlices(QStringLiteral("Cities co-ordinates"), int(lines.size() - 1),
                  [&lines](int k) { return lines[k + 1]; });
}

void TLogForm::ShowDistances()
{
    if (filling_)
        return;
    const qsizetype cities = qsizetype(run_.Miasta.size());
    if (cities > MaxDistanceReportCities) {
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The matrix of distances is shown for up to %1 cities; this run has %2.")
                              .arg(MaxDistanceReportCities)
                              .arg(cities),
                          QMessageBox::Ok);
        return;
    }
    AddLine(QStringLiteral("Matrix of Distances :"));
    if (cities == 0) {
        AddLine(QStringLiteral("   -brak"));
        return;
    }
    WriteInSlices(QStringLiteral("Matrix of Distances"), int(cities - 1),
                  [this](int k) { return DistanceReportRow(run_, k + 1); });
}

// A long report is written in slices of about SliceMilliseconds each, one edit of the text per
// slice. Once it takes more than one slice, a modal progress dialog shows how far it is and
// can cancel it, and the event loop is served between the slices, so the program never stops
// answering for long. A cancelled report says in one line how far it came; a log cleared or
// closed meanwhile ends it without a word.
void TLogForm::WriteInSlices(const QString& report, int count, const std::function<QString(int)>& row)
{
    filling_ = true;
    stopFilling_ = false;
    const QPointer<TLogForm> alive(this);
    // The dialog belongs to the frame, not to the log: the log may go while the dialog is
    // serving the events, and the dialog must outlive its own call. It goes when this does.
    struct OwnedDialog {
        QPointer<QProgressDialog> dialog;
        ~OwnedDialog() { delete dialog.data(); }
    } owned;
    QPointer<QProgressDialog>& progress = owned.dialog;
    QElapsedTimer slice;
    int done = 0;
    // Drawing lines of thousands of characters after every slice would cost as much as the
    // slice itself: the text shows again once the report is done.
    RichEdit->viewport()->setUpdatesEnabled(false);
    // Characters of the next slice. The first is sized as if the text box took 2 µs a character,
    // more than it does; from then on the pace of each slice sets the size of the next.
    qsizetype budget = std::max(1, SliceMilliseconds * 500);
    while (done < count) {
        slice.start();
        QStringList lines;
        qsizetype characters = 0;
        while (done < count && (lines.isEmpty() || characters < budget)) {
            lines << row(done++);
            characters += lines.back().size() + 1;
        }
        AddBlockOfLines(lines);
        const qint64 added = slice.elapsed();
        budget = std::clamp<qsizetype>(characters * SliceMilliseconds / std::max<qint64>(added, 1), 1, 2 * budget);
        if (done == count)
            break;
        if (!progress) {
            progress = NewModalProgress(window() != this ? window() : nullptr, QStringLiteral("Log Window"), count);
        }
        progress->setLabelText(QStringLiteral("%1: row %2 of %3").arg(report).arg(done).arg(count));
        progress->setValue(done);
        QCoreApplication::processEvents();
        if (!alive)
            return;  // the window was deleted while the events were served: nothing of it is left to touch
        if (stopFilling_ || !IsOpen())
            break;
        if (progress && progress->wasCanceled()) {
            AddLine(QStringLiteral("%1 cancelled: %2 of %3 rows shown").arg(report).arg(done).arg(count));
            break;
        }
    }
    delete progress.data();
    RichEdit->viewport()->setUpdatesEnabled(true);
    filling_ = false;
}

void TLogForm::ShowPopulation(bool force, bool genes, bool statistics, bool summary)
{
    const PopulationChoices choices = ResolveChoices(force, genes, statistics, summary, options_);
    const QStringList lines = PopulationReport(tessera::CurrentGeneration(run_), choices, run_.optimum);
    if (!run_.Populacja || lines.isEmpty()) {
        AddLines(lines);
        return;
    }
    AddColorLine(lines.front(), HeaderBlue);
    AddLines(lines.mid(1));
}

void TLogForm::ShowBestSoFar() { AddLines(BestSoFarReport(tessera::CurrentGeneration(run_), run_.optimum)); }

void TLogForm::AddLines(const QStringList& lines)
{
    for (const QString& line : lines)
        AddLine(line);
}

// The newest lines are the ones to see.
void TLogForm::ScrollToEnd()
{
    QScrollBar* bar = RichEdit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TLogForm::AddLine(const QString& line) { AddColorLine(line, QColor()); }

// The lines as AddLine would write them one by one, in one edit of the text: the text box lays
// the lines out once, not once per line.
void TLogForm::AddBlockOfLines(const QStringList& lines)
{
    QTextCursor cursor(RichEdit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(RichEdit->document()->defaultFont());
    cursor.beginEditBlock();
    for (const QString& line : lines) {
        if (!empty_)
            cursor.insertBlock(QTextBlockFormat(), format);
        cursor.insertText(line, format);
        empty_ = false;
    }
    cursor.endEditBlock();
    ScrollToEnd();
}

void TLogForm::AddColorLine(const QString& line, const QColor& colour)
{
    QTextCursor cursor(RichEdit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(RichEdit->document()->defaultFont());
    if (colour.isValid())
        format.setForeground(colour);
    if (!empty_)
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(line, format);
    empty_ = false;
    ScrollToEnd();
}

void TLogForm::AppendToLastLine(const QString& text)
{
    if (empty_) {
        AddLine(text);
        return;
    }
    QTextCursor cursor(RichEdit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(RichEdit->document()->defaultFont());
    cursor.insertText(text, format);
}

void TLogForm::AddVector(const QString& prefix, const int16_t* values, int count)
{
    AddLine(VectorLine(prefix, values, count));
}

void TLogForm::ClearAll()
{
    stopFilling_ = filling_;
    RichEdit->clear();
    empty_ = true;
}

QString TLogForm::Text() const { return empty_ ? QString() : RichEdit->toPlainText(); }

bool TLogForm::SaveLogText(const QString& path)
{
    QString text = Text();
    if (!empty_)
        text += QLatin1Char('\n');
    return SaveBytes(this, path, text.toUtf8());
}

void TLogForm::ApplyFont()
{
    const QFont font = LogFont(options_.LogFixedFont, RichEdit->document()->defaultFont().pointSize());
    RichEdit->document()->setDefaultFont(font);
    QTextCursor all(RichEdit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    all.mergeCharFormat(format);
    RichEdit->setCurrentFont(font);
}

void TLogForm::CaretToEnd()
{
    RichEdit->moveCursor(QTextCursor::End);
    RichEdit->horizontalScrollBar()->setValue(0);  // lines are read from their start
    RichEdit->viewport()->update();
}

void TLogForm::Refresh()
{
    ShowPopulation(false, false, false, false);
}

void TLogForm::ShowSetUp(const tessera::DaneRec& dane)
{
    ShowInputData(dane);
    ShowPopulation(false, false, false, false);
}

void TLogForm::SaveAs(SaveNamePrompt& prompt)
{
    DialogService::SaveAnswer answer;
    if (!prompt.Ask(QStringLiteral("Save LogWindow  as *.txt"), QStringLiteral("Text (*.txt)|*.txt"), QStringLiteral("txt"),
                    QStringLiteral("log1"), answer))
        return;
    if (ConfirmOverwrite(prompt.Parent(), answer.path, QStringLiteral("File has already exist \n Replace it?")))
        SaveLogText(answer.path);
}
