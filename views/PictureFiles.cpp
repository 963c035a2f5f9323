#include "views/PictureFiles.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFontMetrics>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include "services/SafeSave.h"

namespace {

std::function<std::optional<QSize>(QSize)>& SizeAnswer()
{
    static std::function<std::optional<QSize>(QSize)> answer;
    return answer;
}

bool& CaptionsOn()
{
    static bool on = true;
    return on;
}

// The caption's letters grow with the picture: about 1/70 of its width, at least 11 pixels.
QFont CaptionFont(int width)
{
    QFont font;
    font.setPixelSize(std::max(11, width / 70));
    return font;
}

int CaptionPadding(const QFont& font) { return std::max(3, font.pixelSize() / 2); }

QSpinBox* SideBox(QWidget* parent, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(16, MaximumPictureSide);
    box->setValue(std::clamp(value, 16, MaximumPictureSide));
    box->setSuffix(QStringLiteral(" px"));
    return box;
}

QByteArray RasterBytes(const char* format, QSize size, const PictureDrawing& draw)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    {
        QCPPainter painter(&image);
        draw(painter, size);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// Draws the picture on a vector device; false when the device cannot be painted on.
bool DrawOn(QPaintDevice& device, QSize size, const PictureDrawing& draw)
{
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    draw(painter, size);
    return painter.end();
}

QByteArray SvgBytes(QSize size, const PictureDrawing& draw, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    return DrawOn(svg, size, draw) ? bytes : QByteArray();
}

// One page the picture's size, a point a pixel, without margins.
QByteArray PdfBytes(QSize size, const PictureDrawing& draw, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Tessera"));
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    return DrawOn(pdf, size, draw) ? bytes : QByteArray();
}

}  // namespace

QString PictureTypesFilter()
{
    return QStringLiteral("PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
}

std::optional<PictureType> PictureTypeOfEntry(int filterIndex, int first)
{
    switch (filterIndex - first) {
    case 0:
        return PictureType::Png;
    case 1:
        return PictureType::Svg;
    case 2:
        return PictureType::Pdf;
    default:
        return std::nullopt;
    }
}

QByteArray PictureBytes(PictureType type, QSize size, const PictureDrawing& draw, const QString& title)
{
    if (size.width() < 1 || size.height() < 1 || size.width() > MaximumPictureSide || size.height() > MaximumPictureSide)
        return {};
    switch (type) {
    case PictureType::Bmp:
        return RasterBytes("BMP", size, draw);
    case PictureType::Png:
        return RasterBytes("PNG", size, draw);
    case PictureType::Svg:
        return SvgBytes(size, draw, title);
    case PictureType::Pdf:
        return PdfBytes(size, draw, title);
    }
    return {};
}

void SetPictureSizeAnswer(std::function<std::optional<QSize>(QSize)> answer) { SizeAnswer() = std::move(answer); }

std::optional<QSize> AskPictureSize(QWidget* parent, QSize suggested, bool captionBox)
{
    if (SizeAnswer())
        return SizeAnswer()(suggested);
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Picture size"));
    auto* form = new QFormLayout(&dialog);
    QSpinBox* width = SideBox(&dialog, suggested.width());
    QSpinBox* height = SideBox(&dialog, suggested.height());
    width->setObjectName(QStringLiteral("pictureWidth"));
    height->setObjectName(QStringLiteral("pictureHeight"));
    form->addRow(QStringLiteral("Width:"), width);
    form->addRow(QStringLiteral("Height:"), height);
    auto* limit = new QLabel(QStringLiteral("From 16 to %1 pixels a side: a larger picture would keep the window "
                                            "waiting too long while it is drawn.")
                                 .arg(MaximumPictureSide),
                             &dialog);
    limit->setObjectName(QStringLiteral("pictureLimit"));
    limit->setWordWrap(true);
    form->addRow(limit);
    QCheckBox* caption = nullptr;
    if (captionBox) {
        caption = new QCheckBox(QStringLiteral("&Caption under the picture: instance, length, gap, method"), &dialog);
        caption->setObjectName(QStringLiteral("pictureCaption"));
        caption->setChecked(PictureCaptionsOn());
        form->addRow(caption);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (caption != nullptr)
        SetPictureCaptionsOn(caption->isChecked());
    return QSize(width->value(), height->value());
}

bool PictureCaptionsOn() { return CaptionsOn(); }
void SetPictureCaptionsOn(bool on) { CaptionsOn() = on; }

int CaptionHeight(const QString& caption, int width)
{
    if (caption.isEmpty())
        return 0;
    const QFont font = CaptionFont(width);
    const int lines = int(caption.count(QLatin1Char('\n'))) + 1;
    return lines * QFontMetrics(font).lineSpacing() + 2 * CaptionPadding(font);
}

PictureDrawing WithCaption(const PictureDrawing& draw, const QString& caption)
{
    if (caption.isEmpty())
        return draw;
    return [draw, caption](QCPPainter& painter, QSize size) {
        const int band = std::min(CaptionHeight(caption, size.width()), size.height() / 2);
        const QSize above(size.width(), size.height() - band);
        painter.save();
        painter.setClipRect(QRect(QPoint(0, 0), above));
        draw(painter, above);
        painter.restore();
        painter.save();
        const QFont font = CaptionFont(size.width());
        const int padding = CaptionPadding(font);
        painter.fillRect(QRect(0, above.height(), size.width(), band), Qt::white);
        painter.setPen(QPen(QColor(200, 200, 200)));
        painter.drawLine(QPointF(0, above.height() + 0.5), QPointF(size.width(), above.height() + 0.5));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(padding, above.height() + padding, size.width() - 2 * padding, band - 2 * padding),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, caption);
        painter.restore();
    };
}

bool SavePicture(QWidget* parent, const QString& path, PictureType type, QSize suggested, const PictureDrawing& draw,
                 const QString& title, const QString& caption)
{
    const std::optional<QSize> size = AskPictureSize(parent, suggested, !caption.isEmpty());
    if (!size)
        return false;
    // The window is busy for the seconds a large picture takes: the pointer says so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray bytes =
        PictureBytes(type, *size, PictureCaptionsOn() ? WithCaption(draw, caption) : draw, title);
    QGuiApplication::restoreOverrideCursor();
    if (bytes.isEmpty()) {
        // SaveBytes names the file in its message; an empty picture is never written.
        SaveImage(parent, path, QImage(), "PNG");
        return false;
    }
    return SaveBytes(parent, path, bytes);
}

void DrawChart(QCustomPlot* chart, QCPPainter& painter, QSize size)
{
    const QBrush background = chart->background();
    chart->setBackground(Qt::white);
    // The ticks depend on the laid-out size: lay the chart out at this size once before drawing.
    chart->toPixmap(size.width(), size.height());
    const bool vector = painter.device() && painter.device()->devType() != QInternal::Image;
    painter.setMode(QCPPainter::pmVectorized, vector);
    painter.save();
    chart->toPainter(&painter, size.width(), size.height());
    painter.restore();
    chart->setBackground(background);
}
