#include "app/HelpWindow.h"

#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

// The guide is a resource of a static library: it is made known by hand.
static void LoadGuideResource() { Q_INIT_RESOURCE(guide); }

namespace murolux::app {

namespace {

// Markdown headings carry no anchors here: each gets the one its text gives,
// so that the contents' links lead to them.
void NameHeadings(QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 0) continue;
    QTextCursor heading(block);
    heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorNames({HeadingAnchor(block.text())});
    heading.mergeCharFormat(format);
  }
}

// The window's width, and the widest a screenshot is shown in it.
constexpr int kWindowWidth = 860, kPictureWidth = 780;

// The guide's browser: each page it loads gets its headings named before it
// scrolls to the one asked for, and screenshots wider than the page are
// shown smaller (the files keep every pixel for other viewers).
class TGuideBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
    QTextBrowser::doSetSource(name, type);
    NameHeadings(*document());
    if (!name.fragment().isEmpty()) scrollToAnchor(name.fragment());
  }

  QVariant loadResource(int type, const QUrl& name) override {
    const QVariant resource = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::ImageResource) return resource;
    const QImage picture = QImage::fromData(resource.toByteArray());
    if (picture.width() <= kPictureWidth) return resource;
    return picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
  }
};

}  // namespace

QUrl GuideAddress() {
  LoadGuideResource();
  return QUrl(QStringLiteral("qrc:/guide/index.md"));
}

QString HeadingAnchor(const QString& heading) {
  QString anchor;
  for (const QChar c : heading.toLower()) {
    if (c.isLetterOrNumber() || c == QLatin1Char('-')) anchor += c;
    else if (c == QLatin1Char(' ')) anchor += QLatin1Char('-');
  }
  return anchor;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Murolux Help"));
  auto* browser = new TGuideBrowser(this);
  browser->setAccessibleName(QStringLiteral("User Guide"));
  browser->setOpenExternalLinks(true);  // links out of the guide go to the desktop's browser
  browser->setSource(GuideAddress(), QTextDocument::MarkdownResource);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(browser);
  resize(kWindowWidth, 780);
}

}  // namespace murolux::app
