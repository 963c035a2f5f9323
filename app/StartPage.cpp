#include "app/StartPage.h"

#include <QCommandLinkButton>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The descriptions are one line at the page's width; the button's own guess makes room for three.
void FitHeight(QCommandLinkButton* button)
{
    button->setFixedHeight(button->heightForWidth(520));
}

QCommandLinkButton* LinkButton(const QString& text, const QString& description, QWidget* parent)
{
    auto* button = new QCommandLinkButton(text, description, parent);
    FitHeight(button);
    return button;
}

QLabel* Heading(const QString& text, int pointSizeStep, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + pointSizeStep);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

StartPage::StartPage(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("StartPage"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Base));
    setPalette(look);

    auto* title = Heading(QStringLiteral("Tessera"), 8, this);
    auto* subtitle = new QLabel(
        QStringLiteral("The travelling salesman problem solved by genetic algorithms, watched as they work."), this);
    subtitle->setWordWrap(true);

    NewRunButton = LinkButton(QStringLiteral("New run..."),
                              QStringLiteral("Fill in the data form: cities, operators, windows, stop (Ctrl+N)"), this);
    NewRunButton->setIcon(QIcon(QStringLiteral(":/icons/form.png")));
    OpenInstanceButton = LinkButton(QStringLiteral("Open an instance..."),
                                    QStringLiteral("A TSPLIB instance (.tsp) or a city file (.mst), shown in the data form"),
                                    this);
    SampleRunButton = LinkButton(QStringLiteral("Sample run"), QString(), this);
    SampleRunButton->setIcon(QIcon(QStringLiteral(":/icons/start.png")));

    RecentTitle = Heading(QStringLiteral("Recent files"), 1, this);
    RecentList = new QLabel(this);
    RecentList->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    RecentList->setTextFormat(Qt::RichText);

    QuickStartLink = new QLabel(QStringLiteral("New to Tessera? Read the <a href=\"quick-start\">quick start</a>: "
                                               "a first run in five steps (F1 opens the help)."),
                                this);
    QuickStartLink->setWordWrap(true);
    QuickStartLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    layout->addWidget(NewRunButton);
    layout->addWidget(OpenInstanceButton);
    layout->addWidget(SampleRunButton);
    layout->addSpacing(8);
    layout->addWidget(RecentTitle);
    layout->addWidget(RecentList);
    layout->addSpacing(8);
    layout->addWidget(QuickStartLink);

    connect(NewRunButton, &QAbstractButton::clicked, this, &StartPage::NewRunChosen);
    connect(OpenInstanceButton, &QAbstractButton::clicked, this, &StartPage::OpenInstanceChosen);
    connect(SampleRunButton, &QAbstractButton::clicked, this, &StartPage::SampleRunChosen);
    connect(QuickStartLink, &QLabel::linkActivated, this, &StartPage::QuickStartChosen);
    connect(RecentList, &QLabel::linkActivated, this, [this](const QString& link) {
        bool number = false;
        const int index = link.toInt(&number);
        if (number && index >= 0 && index < recent_.size())
            emit RecentFileChosen(recent_[index]);
    });
}

void StartPage::ShowRecentFiles(const QList<RecentFile>& files)
{
    recent_ = files;
    QString list;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo file(files[i].path);
        const QString kind = files[i].kind == RecentKind::Parameters ? QStringLiteral("parameters") : QStringLiteral("cities");
        list += QStringLiteral("<a href=\"%1\">%2</a> &nbsp;<span style=\"color:gray\">%3 in %4</span><br>")
                    .arg(i)
                    .arg(file.fileName().toHtmlEscaped(), kind, file.absolutePath().toHtmlEscaped());
    }
    RecentList->setText(list);
    RecentList->setVisible(!files.isEmpty());
    RecentTitle->setText(files.isEmpty() ? QStringLiteral("Recent files: none yet") : QStringLiteral("Recent files"));
    adjustSize();
}

void StartPage::ShowSample(const QString& instancePath)
{
    const QFileInfo instance(instancePath);
    SampleRunButton->setText(QStringLiteral("Sample run: %1 with the EAX GA").arg(instance.completeBaseName()));
    sampleFound_ = instance.isFile();
    SampleRunButton->setEnabled(sampleFound_);
    SampleRunButton->setDescription(instance.isFile() ? QStringLiteral("Sets up the TSPLIB instance %1 and starts the run at once")
                                                            .arg(instance.fileName())
                                                      : QStringLiteral("The samples hold no %1").arg(instance.fileName()));
    FitHeight(SampleRunButton);
}

void StartPage::EnableCommands(bool enabled)
{
    NewRunButton->setEnabled(enabled);
    OpenInstanceButton->setEnabled(enabled);
    RecentList->setEnabled(enabled);
    SampleRunButton->setEnabled(enabled && sampleFound_);
}
