#pragma once
#include <QDialog>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

// What the about box shows about the machine's memory.
struct MemoryStatus {
    uint64_t totalPhysicalBytes = 0;
    int memoryLoad = 0;  // percent of physical memory in use, 0..100
};

// Reads the memory figures from the text of /proc/meminfo; nothing when MemTotal is missing.
std::optional<MemoryStatus> ParseMemInfo(const QString& text);
// The figures of this machine, read now; nothing when they cannot be had.
std::optional<MemoryStatus> ReadMemoryStatus();
// "261,616 KB": kilobytes, remainder dropped, grouped in thousands with the locale's separator.
QString PhysicalMemoryText(uint64_t totalPhysicalBytes, const QLocale& locale = QLocale());
// "37 %".
QString MemoryLoadText(int memoryLoad);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(const QString& versionText, QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* BuildText = nullptr;  // "Build 2.10, Qt 6.4.2", below the texts of the original box
    QLabel* LabPhysMem = nullptr;
    QLabel* LabFreeRes = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};
