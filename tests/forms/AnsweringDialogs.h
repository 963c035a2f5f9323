#pragma once
#include <QString>
#include <vector>

#include "app/Dialogs.h"

namespace {

// Answers every dialog at once and remembers what was asked; installed for the life of a test.
class AnsweringDialogs : public DialogService {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
    };

    AnsweringDialogs() { SetDialogs(this); }
    ~AnsweringDialogs() override { SetDialogs(nullptr); }

    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons) override
    {
        messages.push_back({icon, caption, text});
        return answer;
    }

    SaveAnswer saveFile(QWidget*, const SaveRequest& request) override
    {
        saveRequests.push_back(request);
        SaveAnswer result;
        result.accepted = !savePath.isEmpty();
        result.path = savePath;
        return result;
    }

    QString openFile(QWidget*, const OpenRequest&) override { return QString(); }
    void beep() override {}

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QString savePath;  // empty: the save dialog is cancelled
    std::vector<Message> messages;
    std::vector<SaveRequest> saveRequests;
};

}  // namespace
