#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QImage>
#include <QRegularExpression>
#include <QMdiArea>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "AnsweringDialogs.h"
#include "problem/Tsplib.h"
#include "views/PictureFiles.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"
#include "tests/views/GraphLogTestSupport.h"

namespace {

// Answers the size question with a size of the test's choosing, then with the size offered.
class SizeAnswer {
public:
    explicit SizeAnswer(std::optional<QSize> size)
    {
        SetPictureSizeAnswer([size, this](QSize offered) {
            this->offered = offered;
            return size;
        });
    }
    ~SizeAnswer()
    {
        SetPictureSizeAnswer([](QSize offered) { return std::optional<QSize>(offered); });
    }
    QSize offered;
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TypeCase {
    PictureType type;
    const char* extension;
};

const TypeCase Types[] = {
    {PictureType::Bmp, "bmp"}, {PictureType::Png, "png"}, {PictureType::Svg, "svg"}, {PictureType::Pdf, "pdf"}};

// Each file is what its name says, at the size asked for.
void ExpectPicture(const QByteArray& bytes, PictureType type, QSize size)
{
    switch (type) {
    case PictureType::Bmp:
    case PictureType::Png: {
        EXPECT_TRUE(bytes.startsWith(type == PictureType::Bmp ? QByteArray("BM") : QByteArray("\x89PNG")));
        EXPECT_EQ(QImage::fromData(bytes).size(), size);
        break;
    }
    case PictureType::Svg:
        EXPECT_TRUE(bytes.contains("<svg"));
        EXPECT_TRUE(bytes.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height()).toUtf8()));
        break;
    case PictureType::Pdf:
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        // Qt writes the page's size in points, with or without decimals by version.
        EXPECT_TRUE(QString::fromLatin1(bytes).contains(
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 %1(\\.0+)? %2(\\.0+)?\\]").arg(size.width()).arg(size.height()))));
        break;
    }
}

class PictureBytesTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PictureBytesTest, WritesTheTypeAtTheSizeAsked)
{
    const QSize size(320, 200);
    const QByteArray bytes = PictureBytes(GetParam().type, size, [](QPainter& painter, QSize at) {
        painter.fillRect(QRect(QPoint(at.width() / 4, at.height() / 4), at / 2), Qt::red);
    }, QStringLiteral("test"));
    ExpectPicture(bytes, GetParam().type, size);
    if (GetParam().type == PictureType::Png || GetParam().type == PictureType::Bmp) {
        const QImage image = QImage::fromData(bytes);
        EXPECT_EQ(image.pixel(160, 100), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    }
}

TEST_P(PictureBytesTest, RefusesSizesItCannotMake)
{
    auto draw = [](QPainter&, QSize) {};
    for (QSize size : {QSize(0, 100), QSize(100, -1), QSize(MaximumPictureSide + 1, 10)})
        EXPECT_TRUE(PictureBytes(GetParam().type, size, draw, QString()).isEmpty()) << size.width();
}

INSTANTIATE_TEST_SUITE_P(Types, PictureBytesTest, ::testing::ValuesIn(Types),
                         [](const auto& info) { return std::string(info.param.extension); });

// The size box goes no further than the largest side a picture may have, and says so.
TEST(SavePicture, TheSizeBoxOffersNoMoreThanTheLargestSideAndSaysWhy)
{
    SetPictureSizeAnswer({});
    QString limitText;
    int widthMaximum = 0, heightValue = 0;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        widthMaximum = dialog->findChild<QSpinBox*>(QStringLiteral("pictureWidth"))->maximum();
        heightValue = dialog->findChild<QSpinBox*>(QStringLiteral("pictureHeight"))->value();
        limitText = dialog->findChild<QLabel*>(QStringLiteral("pictureLimit"))->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(AskPictureSize(nullptr, QSize(800, 20000)), std::nullopt);
    SetPictureSizeAnswer([](QSize offered) { return std::optional<QSize>(offered); });
    EXPECT_EQ(widthMaximum, MaximumPictureSide);
    EXPECT_EQ(heightValue, MaximumPictureSide) << "a larger size offered is brought down to it";
    EXPECT_TRUE(limitText.contains(QStringLiteral("%1 pixels").arg(MaximumPictureSide))) << limitText.toStdString();
}

TEST(SavePicture, CancelledSizeWritesNothingAndAFailureNamesTheFile)
{
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    auto draw = [](QPainter&, QSize) {};
    {
        SizeAnswer cancel(std::nullopt);
        EXPECT_FALSE(SavePicture(nullptr, folder.filePath("a.png"), PictureType::Png, QSize(50, 40), draw, QString()));
        EXPECT_EQ(cancel.offered, QSize(50, 40));
    }
    EXPECT_FALSE(QFile::exists(folder.filePath("a.png")));
    EXPECT_TRUE(dialogs.messages.empty());
    const QString unwritable = folder.filePath("no such folder/b.pdf");
    EXPECT_FALSE(SavePicture(nullptr, unwritable, PictureType::Pdf, QSize(50, 40), draw, QString()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("b.pdf")));
}

struct WindowFixture : ::testing::Test {
    graphlog::FixedRun fixed{graphlog::TenCities(), graphlog::TenTours(10)};
    ViewSlot slot;
    ViewOptions options;
    AnsweringDialogs dialogs;
    QTemporaryDir folder;

    // Saves the window through entries 3 to 5 of its Save As (PNG, SVG, PDF) as NAME.png ...,
    // the size box answered with `size`, and checks each file's type and size.
    void SaveEachPictureType(TRunView& window, const QString& name, QSize size)
    {
        SaveNamePrompt prompt(nullptr);
        for (int entry = 3; entry <= 5; ++entry) {
            const TypeCase& type = Types[entry - 2];
            const QString path = folder.filePath(name + QLatin1Char('.') + QLatin1String(type.extension));
            dialogs.saveAnswer = {true, path, entry};
            window.SaveAs(prompt);
            SCOPED_TRACE(type.extension);
            ExpectPicture(Contents(path), type.type, size);
        }
    }
};

// Entries 3 to 5 of Save As: PNG, SVG and PDF of the chart at the size chosen, drawn by the
// chart's own renderer (the SVG holds the legend's words as text).
TEST_F(WindowFixture, GraphSavesPngSvgAndPdfAtTheChosenSize)
{
    QMdiArea area;
    auto* graph = new TLineGraphForm(fixed.run, slot, &area);
    graph->UpdateGraph();
    SizeAnswer size(QSize(640, 480));
    SaveEachPictureType(*graph, QStringLiteral("chart"), QSize(640, 480));
    EXPECT_EQ(size.offered, graph->Chart->size());
    EXPECT_TRUE(Contents(folder.filePath("chart.svg")).contains("Best length"));
    EXPECT_TRUE(dialogs.saveRequests.back().filter.endsWith(PictureTypesFilter()));
    EXPECT_TRUE(dialogs.messages.empty());
    graph->close();
}

TEST_F(WindowFixture, TourWindowSavesPicturesAtTheChosenSize)
{
    SetPictureCaptionsOn(false);
    QMdiArea area;
    auto* tour = new TTrasaForm(fixed.run, options, slot);
    area.addSubWindow(tour);
    tour->UpdateTour();
    SizeAnswer size(QSize(400, 300));
    SaveEachPictureType(*tour, QStringLiteral("tour"), QSize(400, 300));
    SetPictureCaptionsOn(true);
    // The cities' part of the plane (60..900 across, 80..900 down) at 400 x 300: in proportion,
    // centred, a city's radius in from the sides, a city's mark where that mapping puts it.
    EXPECT_EQ(tour->CitiesExtent(), QRectF(QPointF(60, 80), QPointF(900, 900)));
    const QImage png = QImage::fromData(Contents(folder.filePath("tour.png")));
    const double scale = (300 - 6) / 820.0;
    for (const tessera::City& city : fixed.run.Miasta) {
        const QPoint at(int(3 + (394 - 840 * scale) / 2.0 + (city.x - 60) * scale), int(3 + (city.y - 80) * scale));
        EXPECT_EQ(png.pixel(at), qRgb(255, 0, 0)) << city.x << "," << city.y;
    }
    EXPECT_TRUE(Contents(folder.filePath("tour.svg")).contains("<polyline") ||
                Contents(folder.filePath("tour.svg")).contains("<path"));
    EXPECT_TRUE(dialogs.messages.empty());
    tour->close();
}

// A picture of the tour takes the instance's shape (a wide instance gives a wide picture) and,
// unless the user turns captions off, says under the tour what it shows: the instance, its
// cities, the method, the length drawn and its gap to the best known length.
TEST_F(WindowFixture, TourPictureTakesTheInstancesShapeAndCarriesACaption)
{
    fixed.run.Dane.Zrdanych = tessera::DataSource::File;
    fixed.run.Dane.Plikmiast = "/somewhere/wide3to1.tsp";
    fixed.run.optimum = 20.0;
    for (size_t i = 0; i < fixed.run.Miasta.size(); ++i)  // 999 across, 333 down
        fixed.run.Miasta[i] = {int16_t(i * 111), int16_t(i * 37)};
    QMdiArea area;
    auto* tour = new TTrasaForm(fixed.run, options, slot);
    area.addSubWindow(tour);
    tour->UpdateTour();
    ASSERT_GT(tour->ShownLength(), 0.0);
    const QString caption = tour->PictureCaption();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("wide3to1.tsp \u00b7 10 cities \u00b7 Classic GA, OX crossover")))
        << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("gap "))) << caption.toStdString();

    struct Case {
        bool captions;
        const char* name;
    };
    for (const Case c : {Case{true, "with"}, Case{false, "without"}}) {
        SCOPED_TRACE(c.name);
        SetPictureCaptionsOn(c.captions);
        SizeAnswer size(std::nullopt);  // only to read the size offered
        SaveNamePrompt prompt(nullptr);
        dialogs.saveAnswer = {true, folder.filePath(QStringLiteral("offer.png")), 3};
        tour->SaveAs(prompt);
        const int band = c.captions ? CaptionHeight(caption, 1000) : 0;
        EXPECT_EQ(size.offered, QSize(1000, 333 + band));
        EXPECT_EQ(band > 0, c.captions);

        SizeAnswer chosen(QSize(600, 300));
        dialogs.saveAnswer = {true, folder.filePath(QLatin1String(c.name) + QStringLiteral(".svg")), 4};
        tour->SaveAs(prompt);
        const QByteArray svg = Contents(folder.filePath(QLatin1String(c.name) + QStringLiteral(".svg")));
        EXPECT_EQ(svg.contains("wide3to1.tsp"), c.captions);
        EXPECT_EQ(svg.contains("length "), c.captions);

        dialogs.saveAnswer = {true, folder.filePath(QLatin1String(c.name) + QStringLiteral(".png")), 3};
        tour->SaveAs(prompt);
        const QImage png = QImage::fromData(Contents(folder.filePath(QLatin1String(c.name) + QStringLiteral(".png"))));
        ASSERT_EQ(png.size(), QSize(600, 300));
        int dark = 0;  // the caption's letters in the band at the bottom
        for (int y = 300 - CaptionHeight(caption, 600); y < 300; ++y)
            for (int x = 0; x < 600; ++x)
                dark += qGray(png.pixel(x, y)) < 100;
        EXPECT_EQ(dark > 100, c.captions) << dark;
    }
    SetPictureCaptionsOn(true);
    EXPECT_TRUE(dialogs.messages.empty());
    tour->close();
}

// The best tour as a TSPLIB tour file: the reader reads it back, city for city, and next to an
// instance of the same cities it is that instance's known tour, as tessera-run reads it.
TEST_F(WindowFixture, TourWindowSavesTheBestTourAsATsplibTourFile)
{
    fixed.run.Dane.Warwstrzymania = tessera::StopCondition::Generations;
    fixed.run.Dane.Ilepokolen = 20;
    fixed.pop().Run(0);
    QMdiArea area;
    auto* tour = new TTrasaForm(fixed.run, options, slot);
    area.addSubWindow(tour);
    const std::vector<int32_t> best = tour->BestTourPath();
    ASSERT_EQ(best.size(), 10u);

    std::string instance = "NAME : ring\nTYPE : TSP\nDIMENSION : 10\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n";
    for (size_t i = 0; i < fixed.run.Miasta.size(); ++i)
        instance += std::to_string(i + 1) + " " + std::to_string(fixed.run.Miasta[i].x) + " " +
                    std::to_string(fixed.run.Miasta[i].y) + "\n";
    instance += "EOF\n";
    const QString instancePath = folder.filePath("ring.tsp");
    QFile file(instancePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(instance));
    file.close();

    SaveNamePrompt prompt(nullptr);
    const QString path = folder.filePath("ring.opt.tour");
    dialogs.saveAnswer = {true, path, 6};
    tour->SaveAs(prompt);
    const auto read = tessera::ReadTsplibTourFile(path.toStdString());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.cities, best);
    const auto parsed = tessera::ReadTsplibFile(instancePath.toStdString());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto known = tessera::OptimalTourLength(instancePath.toStdString(), parsed.value.metric, parsed.value.points);
    ASSERT_TRUE(known.ok()) << known.error;
    EXPECT_GT(known.value, 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // Without a population there is no tour to write: a message, no file.
    fixed.run.Populacja.reset();
    const QString none = folder.filePath("none.tour");
    dialogs.saveAnswer = {true, none, 6};
    tour->SaveAs(prompt);
    EXPECT_FALSE(QFile::exists(none));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("no best tour")));
    tour->close();
}

}  // namespace
