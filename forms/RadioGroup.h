#pragma once
#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

// A titled group of exclusive radio items chosen by index. Starts with no item selected;
// `changed` is emitted whenever the selected item changes, by the user or by the program.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

    void addItem(const QString& text);
    int count() const { return int(buttons_.size()); }
    QString itemText(int index) const;
    QRadioButton* button(int index) const { return buttons_.value(index); }
    // -1 when no item is selected.
    int itemIndex() const;
    // An index outside the items leaves the selection as it is.
    void setItemIndex(int index);

signals:
    void changed(int index);

private:
    QButtonGroup* group_;
    QVBoxLayout* layout_;
    QList<QRadioButton*> buttons_;
};
