#include "services/HelpWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAction>
#include <QDesktopServices>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QImage>
#include <QPixmap>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "services/HelpTopics.h"

namespace {

constexpr int PictureMargin = 16;  // the body's margin on both sides, and a little air
constexpr int OwnWidth = QTextFormat::UserProperty;
constexpr int OwnHeight = QTextFormat::UserProperty + 1;

// The size the page gives a picture: its width and height attributes, or those of the picture
// itself (in proportion when only one is given).
QSizeF OwnSize(QTextDocument& document, const QTextImageFormat& picture)
{
    const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(picture.name()));
    QImage image;
    if (data.userType() == QMetaType::QImage)
        image = data.value<QImage>();
    else if (data.userType() == QMetaType::QPixmap)
        image = data.value<QPixmap>().toImage();
    else if (data.userType() == QMetaType::QByteArray)
        image = QImage::fromData(data.toByteArray());
    const QSizeF natural = image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
    const double width = picture.width(), height = picture.height();
    if (width > 0 && height > 0)
        return {width, height};
    if (natural.isEmpty())
        return {};
    if (width > 0)
        return {width, natural.height() * width / natural.width()};
    if (height > 0)
        return {natural.width() * height / natural.height(), height};
    return natural;
}

}  // namespace

HelpBrowser::HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), engine_(engine)
{
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = source().resolved(link);
        if (target.scheme() == QLatin1String("qthelp"))
            setSource(target);
        else
            QDesktopServices::openUrl(target);
    });
}

// The page being opened: its pictures and style sheet are read before source() names it.
void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    page_ = source().resolved(name);
    QTextBrowser::doSetSource(name, type);
    fittedRoom_ = -1;
    FitPictures();
}

void HelpBrowser::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    FitPictures();
}

// Counted as if the scroll bar were always there, so that fitting the pictures, which makes the
// page shorter or longer, never shows or hides the bar and so changes the room again.
int HelpBrowser::PictureRoom() const
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(1, contentsRect().width() - scrollBar - 2 * int(std::ceil(document()->documentMargin())) - PictureMargin);
}

// A picture wider than the page is drawn at the page's width, its height in proportion, so none
// is cut at the right; the others keep the size the page gives them. Each picture's own size is
// kept in its format, so a wider window gives it back.
void HelpBrowser::FitPictures()
{
    const int room = PictureRoom();
    if (room == fittedRoom_)
        return;
    fittedRoom_ = room;
    // Gathered first: a new format may renumber the fragments being walked.
    QList<std::pair<int, QTextImageFormat>> pictures;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                pictures.append({it.fragment().position(), it.fragment().charFormat().toImageFormat()});
        }
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (auto& [position, picture] : pictures) {
        if (!picture.hasProperty(OwnWidth)) {
            const QSizeF own = OwnSize(*document(), picture);
            if (own.isEmpty())
                continue;
            picture.setProperty(OwnWidth, own.width());
            picture.setProperty(OwnHeight, own.height());
        }
        const double ownWidth = picture.doubleProperty(OwnWidth);
        const double scale = std::min(1.0, room / ownWidth);
        picture.setWidth(ownWidth * scale);
        picture.setHeight(picture.doubleProperty(OwnHeight) * scale);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture);
    }
    cursor.endEditBlock();
}

// Pictures and the style sheet come with names relative to the page that uses them.
QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = name.isRelative() ? page_.resolved(name) : name;
    if (url.scheme() == QLatin1String("qthelp"))
        return engine_.fileData(url);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(const QString& collectionFile, QWidget* parent)
    : QMainWindow(parent), collectionFile_(collectionFile)
{
    setWindowTitle(QStringLiteral("Tessera Help"));
    resize(900, 620);
    engine_ = new QHelpEngine(collectionFile, this);
    ready_ = engine_->setupData() && !engine_->registeredDocumentations().isEmpty();
    browser_ = new HelpBrowser(*engine_, this);

    tabs_ = new QTabWidget(this);
    tabs_->addTab(CreateContentsTab(), QStringLiteral("Contents"));
    tabs_->addTab(CreateIndexTab(), QStringLiteral("Index"));
    tabs_->addTab(CreateSearchTab(), QStringLiteral("Search"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 670});
    setCentralWidget(splitter);
    CreateToolBar();
    if (ready_)
        engine_->searchEngine()->scheduleIndexDocumentation();
}

HelpWindow::~HelpWindow() = default;

QWidget* HelpWindow::CreateContentsTab()
{
    QHelpContentWidget* contents = engine_->contentWidget();
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::ShowPage);
    // One click opens a topic, as in a list of links.
    connect(contents, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (const QHelpContentItem* item = engine_->contentModel()->contentItemAt(index))
            ShowPage(item->url());
    });
    // The tree follows the page shown, so the contents always say where the reader is.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this, contents](const QUrl& url) {
        const QModelIndex index = contents->indexOf(url);
        if (index.isValid())
            contents->setCurrentIndex(index);
    });
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents, &QTreeView::expandAll);
    return contents;
}

QWidget* HelpWindow::CreateIndexTab()
{
    auto* tab = new QWidget(this);
    indexFilter_ = new QLineEdit(tab);
    indexFilter_->setPlaceholderText(QStringLiteral("Look for"));
    indexFilter_->setClearButtonEnabled(true);
    QHelpIndexWidget* index = engine_->indexWidget();
    connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document, const QString&) { ShowPage(document.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& documents, const QString&) {
                if (!documents.isEmpty())
                    ShowPage(documents.first().url);
            });
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(indexFilter_);
    layout->addWidget(index, 1);
    return tab;
}

QWidget* HelpWindow::CreateSearchTab()
{
    auto* tab = new QWidget(this);
    QHelpSearchEngine* search = engine_->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    QHelpSearchResultWidget* results = search->resultWidget();
    connect(query, &QHelpSearchQueryWidget::search, this, &HelpWindow::Search);
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::ShowPage);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(query);
    layout->addWidget(results, 1);
    return tab;
}

void HelpWindow::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, [this] { ShowTopic(HelpContext::Contents); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] {
        tabs_->setCurrentIndex(2);
        engine_->searchEngine()->queryWidget()->setFocus();
    });
    addAction(find);
}

void HelpWindow::Search()
{
    QHelpSearchEngine* search = engine_->searchEngine();
    search->search(search->queryWidget()->searchInput());
}

void HelpWindow::ShowTopic(int context)
{
    ShowPage(HelpTopicUrl(context));
}

void HelpWindow::ShowPage(const QUrl& url)
{
    browser_->setSource(url);
}

QUrl HelpWindow::CurrentPage() const
{
    return browser_->source();
}
