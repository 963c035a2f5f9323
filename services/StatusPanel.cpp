#include "services/StatusPanel.h"

#include <QLabel>

void SetPanelText(QLabel* panel, const QString& text)
{
    panel->setText(text);
    const int needed = panel->sizeHint().width();
    if (needed > panel->minimumWidth())
        panel->setMinimumWidth(needed);
}
