#pragma once
#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

// The pages of the help, shown from the compiled collection: links inside it are read from the
// help engine, links that leave it go to the desktop's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine& engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;
    // The widest a picture is drawn: the page's width less its margins.
    int PictureRoom() const;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitPictures();

    QHelpEngine& engine_;
    QUrl page_;
    int fittedRoom_ = -1;  // the room the page's pictures were last fitted to
};

// The help window: contents, index and full-text search on the left, the page on the right,
// with back and forward. Opened at a context number (see HelpTopics.h).
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& collectionFile, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // False when the collection could not be read; the window then shows nothing.
    bool IsReady() const { return ready_; }
    const QString& CollectionFile() const { return collectionFile_; }
    void ShowTopic(int context);
    void ShowPage(const QUrl& url);
    QUrl CurrentPage() const;
    HelpBrowser* Browser() const { return browser_; }
    QHelpEngine& Engine() const { return *engine_; }

private:
    QWidget* CreateContentsTab();
    QWidget* CreateIndexTab();
    QWidget* CreateSearchTab();
    void CreateToolBar();
    void Search();

    QString collectionFile_;
    QHelpEngine* engine_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    bool ready_ = false;
};
