#include "app/OperatorWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <algorithm>
#include <set>
#include <utility>

namespace tessera {

// One tour (or the pieces of one) on the plane: its edges, the step's removed and added edges
// over them, the cities the step concerns marked.
class TourPicture : public QWidget {
public:
    TourPicture(const QString& title, const std::vector<QPointF>& cities, QWidget* parent)
        : QWidget(parent), title_(title), cities_(cities)
    {
        setMinimumSize(220, 220);
    }

    // genes: the order (0: a place not yet filled, so its neighbours are not joined).
    void SetTitle(const QString& title)
    {
        title_ = title;
        update();
    }

    // withEdges: the step's removed and added edges drawn too (the child's picture), else only
    // the cities it concerns marked (a parent's).
    void Show(std::vector<int32_t> genes, const TraceStep* step, bool withEdges)
    {
        genes_ = std::move(genes);
        step_ = step;
        withEdges_ = withEdges;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        painter.drawText(QRectF(6, 4, width() - 12, 18), Qt::AlignLeft, title_);
        if (cities_.empty())
            return;
        const auto at = Placement();
        const auto point = [&](int32_t city) { return at(cities_[size_t(city - 1)]); };
        painter.setPen(QPen(QColor(90, 90, 90), 1.5));
        if (withEdges_ && step_ && !step_->subtours.empty()) {
            static const QColor colours[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                             QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194)};
            for (size_t s = 0; s < step_->subtours.size(); ++s) {
                painter.setPen(QPen(colours[s % 6], 2));
                const auto& subtour = step_->subtours[s];
                for (size_t k = 0; k < subtour.size(); ++k)
                    painter.drawLine(point(subtour[k]), point(subtour[(k + 1) % subtour.size()]));
            }
        } else {
            const size_t n = genes_.size();
            for (size_t k = 0; k < n; ++k) {
                const int32_t from = genes_[k], to = genes_[(k + 1) % n];
                if (from > 0 && to > 0)
                    painter.drawLine(point(from), point(to));
            }
        }
        if (withEdges_ && step_) {
            painter.setPen(QPen(QColor(214, 39, 40), 3, Qt::DashLine));
            for (const auto& [x, y] : step_->removed)
                painter.drawLine(point(x), point(y));
            painter.setPen(QPen(QColor(44, 160, 44), 3));
            for (const auto& [x, y] : step_->added)
                painter.drawLine(point(x), point(y));
        }
        const std::set<int32_t> marked = step_ ? std::set<int32_t>(step_->cities.begin(), step_->cities.end())
                                               : std::set<int32_t>();
        for (size_t c = 0; c < cities_.size(); ++c) {
            const bool mark = marked.count(int32_t(c + 1)) > 0;
            painter.setPen(Qt::black);
            painter.setBrush(mark ? QColor(255, 215, 0) : Qt::white);
            const double r = mark ? 9 : 7;
            painter.drawEllipse(at(cities_[c]), r, r);
            if (cities_.size() <= 60)
                painter.drawText(QRectF(at(cities_[c]) - QPointF(r, r), QSizeF(2 * r, 2 * r)), Qt::AlignCenter,
                                 QString::number(c + 1));
        }
    }

private:
    // The cities' box fitted into the picture below the title, the same scale both ways.
    std::function<QPointF(QPointF)> Placement() const
    {
        double left = cities_[0].x(), right = left, top = cities_[0].y(), bottom = top;
        for (const QPointF& p : cities_) {
            left = std::min(left, p.x()), right = std::max(right, p.x());
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        }
        const double margin = 16, titleHeight = 22;
        const double w = std::max(right - left, 1e-9), h = std::max(bottom - top, 1e-9);
        const double scale = std::min((width() - 2 * margin) / w, (height() - 2 * margin - titleHeight) / h);
        const double x0 = margin + (width() - 2 * margin - scale * w) / 2;
        const double y0 = titleHeight + margin + (height() - 2 * margin - titleHeight - scale * h) / 2;
        // The plane's y grows upwards.
        return [=](QPointF p) { return QPointF(x0 + (p.x() - left) * scale, y0 + (bottom - p.y()) * scale); };
    }

    QString title_;
    const std::vector<QPointF>& cities_;
    std::vector<int32_t> genes_;
    const TraceStep* step_ = nullptr;
    bool withEdges_ = false;
};

namespace {

// Genes as a line of numbers, those at the given positions highlighted; 0 shows as a dot.
QString GeneText(const std::vector<int32_t>& genes, const std::vector<int32_t>& highlighted)
{
    const std::set<int32_t> marked(highlighted.begin(), highlighted.end());
    QStringList parts;
    for (size_t k = 0; k < genes.size(); ++k) {
        const QString gene = genes[k] == 0 ? QStringLiteral("·") : QString::number(genes[k]);
        parts << (marked.count(int32_t(k)) ? QStringLiteral("<span style='background:#ffd700'><b>%1</b></span>").arg(gene)
                                           : gene);
    }
    return QStringLiteral("<tt>%1</tt>").arg(parts.join(QStringLiteral("&nbsp;&nbsp;")));
}

}  // namespace

OperatorWindow::OperatorWindow(const QString& operatorName, std::vector<QPointF> cities,
                               std::vector<std::vector<int32_t>> parents, OperatorTrace trace, QWidget* parent)
    : QWidget(parent), cities_(std::move(cities)), parents_(std::move(parents)), trace_(std::move(trace))
{
    CreateControls(operatorName);
    ShowStep();
}

void OperatorWindow::CreateControls(const QString& operatorName)
{
    setWindowTitle(QStringLiteral("Step Through an Operator: %1").arg(operatorName));
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    auto* genes = new QGridLayout;
    const auto addRow = [&](const QString& title) {
        auto* picture = new TourPicture(title, cities_, this);
        pictures->addWidget(picture, 1);
        pictures_.push_back(picture);
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::RichText);
        titles_.push_back(new QLabel(title + QStringLiteral(":"), this));
        genes->addWidget(titles_.back(), int(GeneStrings.size()), 0);
        genes->addWidget(label, int(GeneStrings.size()), 1);
        GeneStrings.push_back(label);
    };
    for (size_t p = 0; p < parents_.size(); ++p)
        addRow(parents_.size() == 1 ? QStringLiteral("Parent") : QStringLiteral("Parent %1").arg(p + 1));
    addRow(QStringLiteral("Child"));
    genes->setColumnStretch(1, 1);
    layout->addLayout(pictures, 1);
    layout->addLayout(genes);

    Sentence = new QLabel(this);
    Sentence->setWordWrap(true);
    Sentence->setMinimumHeight(48);
    layout->addWidget(Sentence);

    auto* buttons = new QHBoxLayout;
    RestartButton = new QPushButton(QStringLiteral("Restart"), this);
    BackButton = new QPushButton(QStringLiteral("Back"), this);
    PlayButton = new QPushButton(QStringLiteral("Play"), this);
    PlayButton->setCheckable(true);
    NextButton = new QPushButton(QStringLiteral("Next"), this);
    Speed = new QSlider(Qt::Horizontal, this);
    Speed->setRange(1, 10);
    Speed->setValue(3);
    Speed->setToolTip(QStringLiteral("Steps a second while playing"));
    Counter = new QLabel(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{RestartButton, BackButton, PlayButton, NextButton})
        buttons->addWidget(widget);
    buttons->addWidget(new QLabel(QStringLiteral("Speed:"), this));
    buttons->addWidget(Speed);
    buttons->addStretch(1);
    buttons->addWidget(Counter);
    layout->addLayout(buttons);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (step_ + 1 < StepCount())
            Next();
        else
            SetPlaying(false);
    });
    connect(Speed, &QSlider::valueChanged, this, [this](int perSecond) { timer_->setInterval(1000 / perSecond); });
    timer_->setInterval(1000 / Speed->value());
    connect(RestartButton, &QPushButton::clicked, this, &OperatorWindow::Restart);
    connect(BackButton, &QPushButton::clicked, this, &OperatorWindow::Back);
    connect(NextButton, &QPushButton::clicked, this, &OperatorWindow::Next);
    connect(PlayButton, &QPushButton::toggled, this, &OperatorWindow::SetPlaying);
    resize(900, 560);
}

void OperatorWindow::Next()
{
    if (step_ + 1 < StepCount()) {
        ++step_;
        ShowStep();
    }
}

void OperatorWindow::Back()
{
    if (step_ > 0) {
        --step_;
        ShowStep();
    }
}

void OperatorWindow::Restart()
{
    SetPlaying(false);
    step_ = 0;
    ShowStep();
}

void OperatorWindow::SetPlaying(bool playing)
{
    if (playing && step_ + 1 >= StepCount())
        playing = false;
    if (playing)
        timer_->start();
    else
        timer_->stop();
    if (PlayButton->isChecked() != playing)
        PlayButton->setChecked(playing);
    UpdateCommands();
}

bool OperatorWindow::Playing() const { return timer_->isActive(); }

// The commands' state, decided here alone from the step shown and the timer.
void OperatorWindow::UpdateCommands()
{
    BackButton->setEnabled(step_ > 0);
    NextButton->setEnabled(step_ + 1 < StepCount());
    PlayButton->setEnabled(step_ + 1 < StepCount() || Playing());
    PlayButton->setText(Playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    RestartButton->setEnabled(step_ > 0);
    Counter->setText(StepCount() == 0 ? QStringLiteral("No steps")
                                      : QStringLiteral("Step %1 of %2").arg(step_ + 1).arg(StepCount()));
}

std::vector<int32_t> OperatorWindow::ChildAt(int step) const
{
    const auto& steps = trace_.Steps();
    if (steps.empty())
        return {};
    const int32_t child = steps[size_t(step)].child;
    for (int k = step; k >= 0; --k)
        if (steps[size_t(k)].child == child && !steps[size_t(k)].genes.empty())
            return steps[size_t(k)].genes;
    return std::vector<int32_t>(parents_.empty() ? 0 : parents_[0].size(), 0);
}

void OperatorWindow::ShowStep()
{
    const TraceStep* step = StepCount() > 0 ? &trace_.Steps()[size_t(step_)] : nullptr;
    // The parents show where the cities the step concerns stand in them.
    const std::set<int32_t> concerned = step ? std::set<int32_t>(step->cities.begin(), step->cities.end())
                                             : std::set<int32_t>();
    for (size_t p = 0; p < parents_.size(); ++p) {
        pictures_[p]->Show(parents_[p], step, false);
        std::vector<int32_t> places;
        for (size_t k = 0; k < parents_[p].size(); ++k)
            if (concerned.count(parents_[p][k]))
                places.push_back(int32_t(k));
        GeneStrings[p]->setText(GeneText(parents_[p], places));
    }
    // A selection's draws fill the copies each individual gets, not a tour: no picture then.
    const bool tour = !step || step->kind != TraceStepKind::Spin;
    for (size_t p = 0; p < parents_.size() && !tour; ++p)
        pictures_[p]->Show({}, nullptr, false);
    const std::vector<int32_t> child = ChildAt(step_);
    pictures_.back()->Show(tour ? child : std::vector<int32_t>{}, tour ? step : nullptr, true);
    const QString title = !tour ? QStringLiteral("Copies")
                          : step && parents_.size() > 1 ? QStringLiteral("Child %1").arg(step->child + 1)
                                                        : QStringLiteral("Child");
    pictures_.back()->SetTitle(title);
    titles_.back()->setText(title + QStringLiteral(":"));
    GeneStrings.back()->setText(GeneText(child, step ? step->positions : std::vector<int32_t>{}));
    Sentence->setText(step ? QString::fromStdString(step->text) : QString());
    UpdateCommands();
}

}  // namespace tessera
