#pragma once
#include <QHash>
#include <QMdiSubWindow>
#include <QString>

#include "services/Dialogs.h"
#include "views/ViewOptions.h"

namespace tessera {
struct DaneRec;
struct RunState;
}
class QCloseEvent;
class QMoveEvent;
class QResizeEvent;

// Asks for the name a view is saved under. One prompt serves every view, so the dialog opens
// on the file type chosen last time, whichever view that was.
class SaveNamePrompt {
public:
    explicit SaveNamePrompt(QWidget* parent) : parent_(parent) {}

    // False when the user cancelled.
    bool Ask(const QString& title, const QString& filter, const QString& defaultExt, const QString& defaultName,
             DialogService::SaveAnswer& answer);
    // The window the dialogs and messages of a save belong to.
    QWidget* Parent() const { return parent_; }

private:
    QWidget* parent_;
    QHash<QString, int> filterIndexes_;  // the type chosen last, for each list of types
};

// The question asked before a file that exists is replaced.
QString OverwriteQuestion(const QString& target);

// What the four run views share: the slot on the main window that remembers whether a view is
// open and where it stood, the run it shows, and the commands the main window gives every view
// alike. A view sets its slot open when it is built; closing it stores its normal bounds.
class TRunView : public QMdiSubWindow {
    Q_OBJECT
public:
    // Shows the run as it stands after a generation.
    virtual void Refresh() = 0;
    // Shows a run that was just set up.
    virtual void ShowSetUp(const tessera::DaneRec& dane);
    // Asks for a name and saves what the view shows.
    virtual void SaveAs(SaveNamePrompt& prompt) = 0;
    // False once the window closed, though it may not be deleted yet.
    bool IsOpen() const { return slot_.open; }
    // Puts the window back where it last stood in the normal state before it closed; false when
    // it has no such place yet.
    bool RestoreBounds();
    // The size Cascade gives a view: large enough to read, whatever its contents ask for.
    QSize sizeHint() const override;

protected:
    TRunView(tessera::RunState& run, ViewSlot& slot, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    tessera::RunState& run_;
    ViewSlot& slot_;

private:
    void KeepNormalBounds();

    QRect normalBounds_;  // the last bounds in the normal state, kept while minimized or maximized
};
