#pragma once
// The steps of one operator's work, one at a time: the parents and the child as tours on the
// plane and as gene strings, what the step changed highlighted in both, and the step's sentence.
// The steps are those the engine's own operator recorded (engine/OperatorTrace.h), so the window
// shows what a run does.
#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "engine/OperatorTrace.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace tessera {

class TourPicture;

class OperatorWindow : public QWidget {
    Q_OBJECT
public:
    // parents: the parents' genes (cities from 1), one or two; cities: the cities' positions,
    // city k at cities[k - 1].
    OperatorWindow(const QString& operatorName, std::vector<QPointF> cities,
                   std::vector<std::vector<int32_t>> parents, OperatorTrace trace, QWidget* parent = nullptr);

    // The step shown, from 0, and how many there are.
    int Step() const { return step_; }
    int StepCount() const { return int(trace_.Steps().size()); }
    void Next();
    void Back();
    void Restart();
    void SetPlaying(bool playing);
    bool Playing() const;

    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* PlayButton = nullptr;
    QPushButton* RestartButton = nullptr;
    QSlider* Speed = nullptr;
    QLabel* Counter = nullptr;
    QLabel* Sentence = nullptr;
    std::vector<QLabel*> GeneStrings;  // the parents', then the child's

private:
    void CreateControls(const QString& operatorName);
    void UpdateCommands();
    void ShowStep();
    // The child as it stands at the step: the genes of its last step so far.
    std::vector<int32_t> ChildAt(int step) const;

    std::vector<QPointF> cities_;
    std::vector<std::vector<int32_t>> parents_;
    OperatorTrace trace_;
    int step_ = 0;
    std::vector<TourPicture*> pictures_;  // the parents', then the child's
    std::vector<QLabel*> titles_;         // the gene strings' titles, in the same order
    QTimer* timer_ = nullptr;
};

}  // namespace tessera
