#include "forms/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(6, 2, 6, 2);
    layout_->setSpacing(1);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit changed(id);
    });
}

void RadioGroup::addItem(const QString& text)
{
    auto* button = new QRadioButton(text, this);
    // The items tell what the group tells.
    button->setToolTip(toolTip());
    button->setStatusTip(statusTip());
    group_->addButton(button, int(buttons_.size()));
    buttons_.append(button);
    layout_->addWidget(button);
}

QString RadioGroup::itemText(int index) const
{
    QRadioButton* b = button(index);
    return b != nullptr ? b->text() : QString();
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QRadioButton* b = button(index))
        b->setChecked(true);
}
