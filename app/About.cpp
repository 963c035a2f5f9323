#include "app/About.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "app/BuildInfo.h"
#include "services/Fonts.h"

namespace {

// A "Name:   1234 kB" entry of /proc/meminfo, in bytes.
std::optional<uint64_t> MemInfoBytes(const QString& text, const QString& name)
{
    const QRegularExpression entry(QStringLiteral("^%1:\\s*(\\d+)\\s*kB").arg(name),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = entry.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong kilobytes = match.captured(1).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return uint64_t(kilobytes) * 1024u;
}

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QFrame* AddBevel(QWidget* parent, const QRect& bounds, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto* bevel = new QFrame(parent);
    bevel->setGeometry(bounds);
    bevel->setFrameShape(shape);
    bevel->setFrameShadow(shadow);
    return bevel;
}

QPixmap ProgramPicture()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(64, 64);
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64);
}

}  // namespace

std::optional<MemoryStatus> ParseMemInfo(const QString& text)
{
    const std::optional<uint64_t> total = MemInfoBytes(text, QStringLiteral("MemTotal"));
    if (!total || *total == 0)
        return std::nullopt;
    std::optional<uint64_t> available = MemInfoBytes(text, QStringLiteral("MemAvailable"));
    if (!available)  // kernels older than 3.14
        available = MemInfoBytes(text, QStringLiteral("MemFree"));
    const uint64_t free = std::min(available.value_or(0), *total);
    MemoryStatus status;
    status.totalPhysicalBytes = *total;
    status.memoryLoad = int((*total - free) * 100u / *total);
    return status;
}

std::optional<MemoryStatus> ReadMemoryStatus()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return ParseMemInfo(QString::fromLatin1(file.readAll()));
}

QString PhysicalMemoryText(uint64_t totalPhysicalBytes, const QLocale& locale)
{
    QLocale grouping = locale;
    grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(qulonglong(totalPhysicalBytes / 1024u)) + QStringLiteral(" KB");
}

QString MemoryLoadText(int memoryLoad)
{
    return QStringLiteral("%1 %").arg(memoryLoad);
}

TAboutBox::TAboutBox(const QString& versionText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    QFont dialogFont = ChosenFont(QStringLiteral("MS Sans Serif"), Pitch::Proportional);
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    setFixedSize(298, 218);

    auto* panel1 = AddBevel(this, QRect(8, 8, 281, 161), QFrame::Panel, QFrame::Sunken);
    AddBevel(panel1, QRect(5, 5, 71, 63), QFrame::Panel, QFrame::Raised);
    auto* programIcon = new QLabel(panel1);
    programIcon->setGeometry(8, 8, 65, 57);
    programIcon->setScaledContents(true);
    programIcon->setPixmap(ProgramPicture());

    ProductName = AddLabel(panel1, QStringLiteral("TESSERA "), 88, 16);
    QFont productFont = ChosenFont(QStringLiteral("Arial"), Pitch::Proportional);
    productFont.setPixelSize(16);
    productFont.setBold(true);
    ProductName->setFont(productFont);
    ProductName->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    ProductName->adjustSize();
    Version = AddLabel(panel1, QStringLiteral("Version ") + versionText, 88, 40);
    // No date: a fixed one would be wrong for every build, and the build line names the version.
    BuildText = AddLabel(panel1, BuildLine(), 89, 60);
    BuildText->setObjectName(QStringLiteral("BuildText"));
    AddBevel(panel1, QRect(8, 112, 225, 2), QFrame::HLine, QFrame::Sunken);
    QLabel* label1 = AddLabel(panel1, QStringLiteral("Physical memory available :"), 12, 120);
    QLabel* label2 = AddLabel(panel1, QStringLiteral("Memory in use                   :"), 12, 136);
    // Fonts wider than the original one would push the captions into the figures.
    const int valueX = std::max(152, std::max(label1->geometry().right(), label2->geometry().right()) + 6);
    LabPhysMem = AddLabel(panel1, QStringLiteral("0"), valueX, 120);
    LabFreeRes = AddLabel(panel1, QStringLiteral("0"), valueX, 136);
    LabPhysMem->setFixedWidth(panel1->width() - valueX - 4);
    LabFreeRes->setFixedWidth(panel1->width() - valueX - 4);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(120, 178, 65, 33);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutBox::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
    OKButton->setFocus();
}

// Read afresh every time: the memory in use changes while the program runs.
void TAboutBox::FormShow()
{
    const std::optional<MemoryStatus> status = ReadMemoryStatus();
    if (!status)
        return;
    LabPhysMem->setText(PhysicalMemoryText(status->totalPhysicalBytes));
    LabFreeRes->setText(MemoryLoadText(status->memoryLoad));
}
