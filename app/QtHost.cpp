#include "app/QtHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include "services/Dialogs.h"
#include "services/NumberText.h"
#include "app/HostedRun.h"
#include "app/RunFrame.h"
#include "engine/Population.h"
#include "problem/Format.h"
#include "views/Log.h"
#include "views/RunView.h"

namespace {

struct MessageLook {
    QMessageBox::Icon icon;
    const char* caption;
};

MessageLook LookOf(tessera::MessageKind kind)
{
    switch (kind) {
    case tessera::MessageKind::Fault:
        return {QMessageBox::Critical, "BLAD"};
    case tessera::MessageKind::Error:
        return {QMessageBox::Critical, "Error"};
    case tessera::MessageKind::Warning:
        return {QMessageBox::Warning, "Warning"};
    case tessera::MessageKind::Information:
        break;
    }
    return {QMessageBox::Information, "Information"};
}

// Status panels of the main window the run's events are written to.
constexpr int GenerationPanel = 1;
constexpr int RunPanel = 2;

// The event loop's painting and string routines use the processor's wide vector registers and
// may leave their upper halves in use; the engine's SSE code then runs at about half speed (a
// state-transition penalty on every instruction) until they are cleared. One vzeroupper after
// the events costs next to nothing.
void ClearUpperVectorHalves()
{
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        asm volatile("vzeroupper");
#endif
}

}  // namespace

QString LiveRunText(double days, std::optional<double> generationsPerSecond)
{
    QString text = QStringLiteral("time: ") + QString::fromStdString(tessera::RunTimeText(days));
    if (generationsPerSecond)
        text += QStringLiteral(" \u00b7 %1 generations/s").arg(ChartValueText(*generationsPerSecond, *generationsPerSecond < 10 ? 1 : 0));
    return text;
}

QtHost::QtHost(HostedRun& run, RunFrame& frame)
    : Quit([](int exitCode) { QCoreApplication::exit(exitCode); }), run_(run), frame_(frame)
{
    pacedShow_.setSingleShot(true);
    QObject::connect(&pacedShow_, &QTimer::timeout, &pacedShow_, [this] { ShowPendingStatus(); });
}

void QtHost::ShowMessage(tessera::MessageKind kind, const std::string& text)
{
    if (kind == tessera::MessageKind::Warning && seriesWarnings_ && !seriesWarnings_->insert(text).second)
        return;
    const MessageLook look = LookOf(kind);
    run_.WhileDialogOpen([&] {
        Dialogs().message(frame_.FrameWidget(), look.icon, QString::fromLatin1(look.caption),
                          QString::fromStdString(text), QMessageBox::Ok);
    });
}

void QtHost::FatalError(const std::string& text)
{
    ending_ = true;
    Dialogs().message(frame_.FrameWidget(), QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text),
                      QMessageBox::Ok);
    // Every event loop leaves as soon as control returns to it, so the program ends there.
    Quit(1);
}

void QtHost::PopulationConstructed()
{
    if (TLogForm* log = run_.LogWindow())
        log->AddLine(QStringLiteral("Konstruktor populacji"));
}

void QtHost::GenerationDone(int64_t pokolenie)
{
    RefreshViews();
    SetPacedText(GenerationPanel, ChartValueText(double(pokolenie), 0));
    if (live_.on)
        ShowLive(pokolenie);
}

void QtHost::BeginLiveRun(double czas, int64_t pokolenie)
{
    live_ = {};
    live_.on = true;
    live_.czas = czas;
    live_.clock.start();
    live_.sampledGeneration = pokolenie;
    mutationText_.clear();
}

void QtHost::EndLiveRun()
{
    live_.on = false;
    mutationText_.clear();
}

// A few times a second is as fast as a time in seconds can be read.
void QtHost::ShowLive(int64_t pokolenie)
{
    constexpr qint64 ShowEvery = 250;  // milliseconds
    constexpr qint64 PaceWindow = 1000;
    const qint64 now = live_.clock.elapsed();
    if (now - live_.sampledAt >= PaceWindow || (!live_.pace && now >= ShowEvery && now > live_.sampledAt)) {
        live_.pace = double(pokolenie - live_.sampledGeneration) * 1000.0 / double(now - live_.sampledAt);
        if (now - live_.sampledAt >= PaceWindow) {
            live_.sampledAt = now;
            live_.sampledGeneration = pokolenie;
        }
    }
    if (live_.shownAt >= 0 && now - live_.shownAt < ShowEvery)
        return;
    live_.shownAt = now;
    SetPacedText(RunPanel, RunPanelText());
}

QString QtHost::RunPanelText() const
{
    if (!live_.on)
        return mutationText_;
    const QString time = LiveRunText(live_.czas + double(live_.clock.elapsed()) / 86'400'000.0, live_.pace);
    return mutationText_.isEmpty() ? time : time + QStringLiteral(" \u00b7 ") + mutationText_;
}

void QtHost::RunTimeMeasured(double czas)
{
    paced_[RunPanel].pending = false;  // the run's time replaces the probability
    frame_.SetStatusText(RunPanel, QStringLiteral("time: ") + QString::fromStdString(tessera::RunTimeText(czas)));
}

void QtHost::MutationProbabilityChanged(double prawmutacji)
{
    mutationText_ = QStringLiteral("mutation prob. :") + QString::fromStdString(tessera::Format("%.3f", prawmutacji));
    SetPacedText(RunPanel, RunPanelText());
}

void QtHost::SetPacedText(int panel, const QString& text)
{
    paced_[size_t(panel)] = {text, true};
    if (pacedShow_.isActive())
        return;
    const qint64 since = sincePacedShown_.isValid() ? sincePacedShown_.elapsed() : frameInterval_;
    if (since < frameInterval_)
        pacedShow_.start(int(frameInterval_ - since));
    else
        ShowPendingStatus();
}

void QtHost::ShowPendingStatus()
{
    pacedShow_.stop();
    sincePacedShown_.start();
    for (size_t panel = 0; panel < paced_.size(); ++panel) {
        if (paced_[panel].pending)
            frame_.SetStatusText(int(panel), paced_[panel].text);
        paced_[panel].pending = false;
    }
}

void QtHost::ProcessPendingEvents()
{
    QCoreApplication::processEvents();
    ClearUpperVectorHalves();
}

QtHost::SetUpScope::SetUpScope(QtHost& host) : host_(host)
{
    host_.settingUp_ = true;
    host_.setUpCancelled_ = false;
    host_.setUpClock_.start();
}

QtHost::SetUpScope::~SetUpScope()
{
    delete host_.setUpProgress_.data();
    host_.settingUp_ = false;
}

bool QtHost::SetUpProgress(int64_t done, int64_t total)
{
    if (!settingUp_ || setUpCancelled_)
        return !setUpCancelled_;
    if (!setUpProgress_ && setUpClock_.elapsed() >= SetUpProgressDelay) {
        setUpProgress_ = NewModalProgress(frame_.FrameWidget(), QStringLiteral("Setting up the run"), 0);
        if (QApplication::overrideCursor() != nullptr)
            QApplication::changeOverrideCursor(Qt::BusyCursor);  // busy, but Cancel can be clicked
    }
    if (!setUpProgress_)
        return true;
    setUpProgress_->setMaximum(int(total));
    setUpProgress_->setLabelText(QStringLiteral("Setting up the run: first tour %1 of %2").arg(done).arg(total));
    setUpProgress_->setValue(int(done));
    QCoreApplication::processEvents();
    setUpCancelled_ = setUpProgress_ && setUpProgress_->wasCanceled();
    return !setUpCancelled_;
}

void QtHost::RefreshViews()
{
    for (TRunView* view : run_.Views())
        view->Refresh();
}
