#pragma once
#include <QString>

class QMdiArea;
class QWidget;

// What the run controller and the Qt host ask of the window they work in.
class RunFrame {
public:
    // The window messages belong to; it is repainted before a long run begins.
    virtual QWidget* FrameWidget() = 0;
    // Where the views live.
    virtual QMdiArea* MdiArea() const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual QString StatusText(int panel) const = 0;
    // The layout of a set-up whose views have no places of their own: tiled for reading.
    virtual void LayOutViews() = 0;
    // The run commands changed state: the window updates its buttons and menu items.
    virtual void CommandStateChanged() = 0;

protected:
    ~RunFrame() = default;
};
