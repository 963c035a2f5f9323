#pragma once
#include <QString>
#include <vector>

#include "services/Dialogs.h"

namespace {

// Answers every dialog at once and remembers what was asked; installed for the life of a test.
class AnsweringDialogs : public DialogService {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    AnsweringDialogs() { SetDialogs(this); }
    ~AnsweringDialogs() override { SetDialogs(nullptr); }
    AnsweringDialogs(const AnsweringDialogs&) = delete;
    AnsweringDialogs& operator=(const AnsweringDialogs&) = delete;

    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override
    {
        messages.push_back({icon, caption, text, buttons});
        return answer;
    }

    SaveAnswer saveFile(QWidget*, const SaveRequest& request) override
    {
        saveRequests.push_back(request);
        return saveAnswer;
    }

    QString openFile(QWidget*, const OpenRequest& request) override
    {
        openRequests.push_back(request);
        return openAnswer;
    }

    void beep() override { ++beeps; }

    // The save dialog returns this path with the first file type.
    void SaveTo(const QString& path) { saveAnswer = {true, path, 1}; }

    bool Shown(const QString& text) const
    {
        for (const Message& m : messages)
            if (m.text == text)
                return true;
        return false;
    }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    SaveAnswer saveAnswer;  // not accepted: the save dialog is cancelled
    QString openAnswer;     // empty: the open dialog is cancelled
    std::vector<Message> messages;
    std::vector<SaveRequest> saveRequests;
    std::vector<OpenRequest> openRequests;
    int beeps = 0;
};

}  // namespace
