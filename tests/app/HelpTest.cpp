#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEngineCore>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <gtest/gtest.h>

#include <memory>

#include "AnsweringDialogs.h"
#include "services/HelpTopics.h"
#include "services/HelpWindow.h"
#include "app/Main.h"
#include "app/UnitTest.h"
#include "services/FormHelp.h"
#include "forms/Formularz.h"
#include "forms/MiastaIn.h"
#include "problem/Choices.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

// The help the build compiles next to the program, copied into a folder of the test's own, so
// nothing the help engine writes stays behind.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"tessera.qhc", "tessera.qch"}) {
            const QString from = QFileInfo(QStringLiteral(TESSERA_HELP_COLLECTION)).dir().filePath(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(from, folder.filePath(QLatin1String(name)))) << name;
        }
        qApp->setProperty("helpFile", folder.filePath(QStringLiteral("tessera.qhc")));
    }
    void TearDown() override
    {
        delete OpenedHelpWindow();
        qApp->setProperty("helpFile", QVariant());
    }

    // The page the help window shows, by file name; empty when no help window opened.
    static QString PageShown()
    {
        HelpWindow* window = OpenedHelpWindow();
        return window != nullptr ? window->CurrentPage().fileName() : QString();
    }

    static void PressF1(QWidget* target)
    {
        QTest::keyClick(target, Qt::Key_F1);
    }

    QTemporaryDir folder;
    AnsweringDialogs dialogs;
};

struct TopicCase {
    int context;
    const char* page;
    const char* heading;
};

const TopicCase kTopics[] = {
    {0, "index.html", "Tessera Help"},
    {6, "form-task.html", "Task page"},
    {7, "form-operators.html", "Operators page"},
    {8, "form-data.html", "Data page"},
    {9, "form-windows.html", "Windows page"},
    {10, "form-stop.html", "Stop page"},
    {11, "log-window.html", "Log Window"},
    {12, "tour-window.html", "Tour Window"},
    {13, "line-graph.html", "Line graph"},
    {14, "bar-graph.html", "Bar graph"},
    {15, "test-results.html", "Test Window"},
    {16, "city-editor.html", "City editor"},
};

TEST_F(HelpTest, EachContextNumberOpensItsTopicWithItsContent)
{
    for (const TopicCase& topic : kTopics) {
        ShowHelpTopic(nullptr, topic.context);
        ASSERT_NE(OpenedHelpWindow(), nullptr);
        EXPECT_EQ(PageShown(), QLatin1String(topic.page)) << "context " << topic.context;
        EXPECT_TRUE(OpenedHelpWindow()->Browser()->toPlainText().contains(QLatin1String(topic.heading)))
            << "context " << topic.context;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpTest, UnknownContextOpensTheContents)
{
    ShowHelpTopic(nullptr, 99);
    EXPECT_EQ(PageShown(), QStringLiteral("index.html"));
}

TEST_F(HelpTest, MissingHelpFileNamesThePathAndOpensNothing)
{
    qApp->setProperty("helpFile", folder.filePath(QStringLiteral("gone/tessera.qhc")));
    ShowHelpTopic(nullptr, 7);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("No help file %1 for help topic 7.").arg(folder.filePath(QStringLiteral("gone/tessera.qhc"))));
    EXPECT_EQ(OpenedHelpWindow(), nullptr);
}

TEST_F(HelpTest, DamagedHelpFileSaysSo)
{
    const QString path = folder.filePath(QStringLiteral("broken.qhc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a help collection");
    file.close();
    qApp->setProperty("helpFile", path);
    ShowHelpTopic(nullptr, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The help file %1 cannot be read.").arg(path));
}

TEST_F(HelpTest, BackAndForwardWalkThePagesShown)
{
    ShowHelpTopic(nullptr, HelpContext::FormTask);
    ShowHelpTopic(nullptr, HelpContext::FormStop);
    HelpBrowser* browser = OpenedHelpWindow()->Browser();
    browser->backward();
    EXPECT_EQ(PageShown(), QStringLiteral("form-task.html"));
    browser->forward();
    EXPECT_EQ(PageShown(), QStringLiteral("form-stop.html"));
}

// The pictures of the page shown, in the sizes they are drawn.
QList<QTextImageFormat> PicturesShown(const HelpBrowser& browser)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

// A picture wider than the page is drawn at the page's width in its own shape, and a window
// wide enough gives it back its own size (the page's width attribute, else the picture's).
TEST_F(HelpTest, PicturesFitTheWidthOfThePageInTheirOwnShape)
{
    const struct {
        int context;
        double width, height;  // the first picture's own size
    } cases[] = {{HelpContext::FormData, 846, 323}, {HelpContext::TourWindow, 660, 384}, {HelpContext::CityEditor, 560, 460}};
    for (const auto& c : cases) {
        ShowHelpTopic(nullptr, c.context);
        HelpWindow* window = OpenedHelpWindow();
        ASSERT_NE(window, nullptr);
        HelpBrowser* browser = window->Browser();
        for (int width : {640, 2000}) {
            window->resize(width, 600);
            window->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return (browser->PictureRoom() > 1000) == (width > 1000); }, 5000)) << width;
            const QList<QTextImageFormat> pictures = PicturesShown(*browser);
            ASSERT_FALSE(pictures.isEmpty()) << c.context;
            for (const QTextImageFormat& picture : pictures) {
                EXPECT_LE(picture.width(), browser->PictureRoom()) << c.context << " at " << width;
                EXPECT_GT(picture.height(), 0);
            }
            const QTextImageFormat& first = pictures.first();
            EXPECT_NEAR(first.width() / first.height(), c.width / c.height, 0.01) << c.context << " at " << width;
            if (width > 1000)
                EXPECT_DOUBLE_EQ(first.width(), c.width) << c.context;
            else
                EXPECT_LT(first.width(), std::min(c.width, 640.0)) << c.context;
        }
    }
}

TEST_F(HelpTest, F1OnEachDataFormPageOpensThatPagesTopic)
{
    TMainForm main;
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    for (int page = 0; page < form.PageControl->count(); ++page) {
        form.PageControl->setCurrentIndex(page);
        PressF1(form.PageControl->currentWidget());
        EXPECT_EQ(PageShown(), HelpTopicPage(HelpContext::FormTask + page)) << "page " << page;
    }
    form.HelpBtn->click();
    EXPECT_EQ(PageShown(), QStringLiteral("form-stop.html"));
}

TEST_F(HelpTest, F1InEachWindowOpensItsTopic)
{
    TMainForm main;
    main.show();
    main.Controller().Run().Dane.czywykbar = true;
    main.Controller().Reload();
    ASSERT_NE(main.Controller().LogWindow(), nullptr);
    ASSERT_NE(main.Controller().LineGraph(), nullptr);
    ASSERT_NE(main.Controller().BarGraph(), nullptr);
    TTrasaForm* tour = main.Controller().TourWindow();
    ASSERT_NE(tour, nullptr);
    TFormTest results(3);
    TFormMiastaIn editor;
    const std::pair<QWidget*, const char*> windows[] = {
        {main.Controller().LogWindow()->widget(), "log-window.html"},
        {tour->widget(), "tour-window.html"},
        {main.Controller().LineGraph()->widget(), "line-graph.html"},
        {main.Controller().BarGraph()->widget(), "bar-graph.html"},
        {&results, "test-results.html"},
        {&editor, "city-editor.html"},
        {&main, "index.html"},
    };
    for (const auto& [window, page] : windows) {
        PressF1(window);
        EXPECT_EQ(PageShown(), QLatin1String(page));
    }
}

// The controls of the data form that the user fills in or clicks.
QList<QWidget*> InputControls(const TFormularzForm& form)
{
    QList<QWidget*> controls;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QTabBar*>(w->parentWidget()));
        if (input && form.PageControl->isAncestorOf(w))
            controls << w;
    }
    return controls;
}

TEST_F(HelpTest, EveryDataFormControlHasATooltipAndAName)
{
    TMainForm main;
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    const QList<QWidget*> controls = InputControls(form);
    ASSERT_GE(controls.size(), 30);
    for (QWidget* control : controls) {
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className() << " "
                                                   << control->accessibleName().toStdString();
        EXPECT_FALSE(control->statusTip().isEmpty()) << control->toolTip().toStdString();
    }
    for (QWidget* button : {static_cast<QWidget*>(form.OKBtn), static_cast<QWidget*>(form.CancelBtn),
                            static_cast<QWidget*>(form.HelpBtn)})
        EXPECT_FALSE(button->toolTip().isEmpty());
}

TEST_F(HelpTest, StatusTipShowsAtTheBottomOfTheForm)
{
    TMainForm main;
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    QStatusTipEvent tip(form.MutProbEdit->statusTip());
    QApplication::sendEvent(form.MutProbEdit, &tip);
    EXPECT_EQ(form.HintLabel->text(), form.MutProbEdit->statusTip());
}

// ---- Messages that point at the field --------------------------------------------------------

struct FieldCase {
    const char* name;
    QLineEdit* TFormularzForm::*edit;
    const char* text;
    const char* message;
    int page;
};

const FieldCase kFieldCases[] = {
    {"mutation probability", &TFormularzForm::MutProbEdit, "1.5", "Form Error : Mutation probability <0..1>", 1},
    {"crossover probability", &TFormularzForm::CrossProbEdit, "-0.2", "Form Error : Crossover probability <0..1>", 1},
    {"individuals", &TFormularzForm::IndividualsEdit, "1", "Form Error : Amount of individual > 1", 2},
    {"cities", &TFormularzForm::CitiesEdit, "1", "Form Error : Cities number > 1", 2},
    {"generations", &TFormularzForm::StopEdit1, "0", "Form Error : Generation's number>0", 4},
    {"without improvement", &TFormularzForm::StopEdit2, "0", "Form Error : Generation's number >0", 4},
    {"trials", &TFormularzForm::TrialsEdit, "0", "Form Error : Trial number >0", 0},
    {"not a number", &TFormularzForm::IndividualsEdit, "ten", "Form Error : 'ten' is not a valid integer value", 2},
    {"not a real", &TFormularzForm::MutProbEdit, "x", "Form Error : 'x' is not a valid floating point value", 1},
};

TEST_F(HelpTest, AfterTheMessageTheFormPointsAtTheFieldAtFault)
{
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        TMainForm main;
        TFormularzForm form(main.Controller().DataFormContext());
        form.show();
        QLineEdit* edit = form.*c.edit;
        if (c.edit == &TFormularzForm::StopEdit1)
            form.StopRadio1->click();  // the count of the condition not chosen cannot be typed
        edit->setText(QLatin1String(c.text));
        form.PageControl->setCurrentIndex(c.page == 3 ? 0 : 3);
        dialogs.messages.clear();
        form.OKBtn->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QLatin1String(c.message));
        EXPECT_EQ(form.PageControl->currentIndex(), c.page);
        EXPECT_EQ(form.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), QLatin1String(c.text));
        EXPECT_FALSE(form.isHidden());
    }
}

TEST_F(HelpTest, BothProbabilitiesWrongPointsAtTheOneNamedLast)
{
    TMainForm main;
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    form.MutProbEdit->setText(QStringLiteral("2"));
    form.CrossProbEdit->setText(QStringLiteral("3"));
    form.OKBtn->click();
    EXPECT_EQ(form.focusWidget(), form.CrossProbEdit);
}

// ---- The pages themselves ----------------------------------------------------------------------

struct HelpPages {
    QMap<QString, QString> html;  // by file name inside the help's folder
    QSet<QString> files;
};

HelpPages ReadPages(QHelpEngineCore& engine)
{
    HelpPages pages;
    for (const QUrl& url : engine.files(kHelpNamespace, QString())) {
        const QString name = url.path().section(QLatin1Char('/'), 2);  // after "/doc/"
        pages.files.insert(name);
        if (name.endsWith(QLatin1String(".html")))
            pages.html.insert(name, QString::fromUtf8(engine.fileData(url)));
    }
    return pages;
}

QString PlainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

TEST_F(HelpTest, EveryLinkAndPictureOfEveryPageLeadsSomewhere)
{
    QHelpEngineCore engine(qApp->property("helpFile").toString());
    ASSERT_TRUE(engine.setupData());
    const HelpPages pages = ReadPages(engine);
    ASSERT_GE(pages.html.size(), 20);
    const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]+)\""));
    int links = 0;
    for (auto page = pages.html.cbegin(); page != pages.html.cend(); ++page) {
        for (const QRegularExpressionMatch& m : reference.globalMatch(page.value())) {
            const QString target = m.captured(2);
            if (target.startsWith(QLatin1String("http")))
                continue;
            ++links;
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString targetFile = file.isEmpty() ? page.key() : file;
            EXPECT_TRUE(pages.files.contains(targetFile)) << page.key().toStdString() << " -> " << target.toStdString();
            if (!anchor.isEmpty() && pages.html.contains(targetFile)) {
                EXPECT_TRUE(pages.html[targetFile].contains(QStringLiteral("id=\"%1\"").arg(anchor)))
                    << page.key().toStdString() << " -> " << target.toStdString();
            }
            if (m.captured(1) == QLatin1String("src")) {
                EXPECT_FALSE(engine.fileData(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(kHelpNamespace, file))).isEmpty())
                    << target.toStdString();
            }
        }
    }
    EXPECT_GT(links, 50);
    for (const TopicCase& topic : kTopics)
        EXPECT_TRUE(pages.html.contains(QLatin1String(topic.page))) << topic.page;
}

TEST_F(HelpTest, EveryPageIsCompiledAndListedInTheContents)
{
    QHelpEngineCore engine(qApp->property("helpFile").toString());
    ASSERT_TRUE(engine.setupData());
    const HelpPages pages = ReadPages(engine);
    QDir source(QStringLiteral(TESSERA_HELP_SOURCE));
    QFile project(source.filePath(QStringLiteral("tessera.qhp")));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    const QString toc = QString::fromUtf8(project.readAll()).section(QStringLiteral("<toc>"), 1).section(QStringLiteral("</toc>"), 0, 0);
    for (const QString& name : source.entryList({QStringLiteral("*.html")})) {
        EXPECT_TRUE(pages.html.contains(name)) << name.toStdString();
        EXPECT_TRUE(toc.contains(QStringLiteral("ref=\"%1\"").arg(name))) << name.toStdString();
    }
    for (const QString& name : QDir(source.filePath(QStringLiteral("images"))).entryList({QStringLiteral("*.png")}))
        EXPECT_TRUE(pages.files.contains(QStringLiteral("images/") + name)) << name.toStdString();
}

TEST_F(HelpTest, EveryFieldOfTheDataFormIsNamedInTheHelp)
{
    QHelpEngineCore engine(qApp->property("helpFile").toString());
    ASSERT_TRUE(engine.setupData());
    QString text;
    for (const QString& html : ReadPages(engine).html)
        text += PlainText(html) + QLatin1Char(' ');
    TMainForm main;
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    QSet<QString> names;
    for (QWidget* control : InputControls(form)) {
        const QString name = control->accessibleName().isEmpty() ? control->parentWidget()->accessibleName()
                                                                 : control->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << control->toolTip().toStdString();
        names.insert(name);
    }
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name, Qt::CaseInsensitive)) << name.toStdString();
}

// The help's lists of operators are written by hand: each row of the operator table must be named
// on the data form's page by its list entry and on tessera-run's page by its option value.
TEST_F(HelpTest, EveryOperatorIsNamedOnTheFormAndRunnerPages)
{
    const QDir source(QStringLiteral(TESSERA_HELP_SOURCE));
    const auto pageText = [&source](const char* name) {
        QFile page(source.filePath(QLatin1String(name)));
        EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << name;
        return PlainText(QString::fromUtf8(page.readAll()));
    };
    const QString form = pageText("form-operators.html");
    const QString runner = pageText("tessera-run.html");
    for (const tessera::OperatorName& op : tessera::Operators()) {
        EXPECT_TRUE(form.contains(QLatin1String(op.formName))) << op.formName;
        EXPECT_TRUE(runner.contains(QLatin1String(op.cliName))) << op.cliName;
    }
}

}  // namespace
