// Help > Murolux Help shows the guide that ships inside the program; the
// guide's pictures ship with it and the keys it lists are the window's own;
// About names the version, the licence and the libraries.

#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "MainWindowFixture.h"
#include "app/HelpWindow.h"
#include "app/TAboutBox.h"

namespace murolux::app {
namespace {

QString GuideText() {
  QFile guide(QStringLiteral(":") + GuideAddress().path());
  EXPECT_TRUE(guide.open(QIODevice::ReadOnly));
  return QString::fromUtf8(guide.readAll());
}

// Every capture of pattern's first group in text.
QStringList Captures(const QString& text, const QString& pattern) {
  QStringList found;
  for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text)) found << m.captured(1);
  return found;
}

TEST(Guide, EveryPictureItShowsShipsWithIt) {
  TestApp();
  const QStringList pictures = Captures(GuideText(), QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
  ASSERT_GE(pictures.size(), 5);
  for (const QString& picture : pictures) {
    const QString shipped = QStringLiteral(":/guide/") + picture;
    EXPECT_FALSE(QImage(shipped).isNull()) << shipped.toStdString();
  }
}

TEST_F(MainWindowTest, EveryKeyTheGuideListsIsBoundInTheWindow) {
  const QString text = GuideText();
  const QString table = text.mid(text.indexOf(QStringLiteral("## Keyboard shortcuts")));
  const QStringList rows = Captures(table, QStringLiteral(R"(\n\| ([^|]+) \| [^|]+ \|)"));
  ASSERT_GE(rows.size(), 20);
  QSet<QKeySequence> bound;
  for (const QAction* action : Window->findChildren<QAction*>())
    for (const QKeySequence& keys : action->shortcuts()) bound.insert(keys);
  for (const QShortcut* shortcut : Window->findChildren<QShortcut*>()) bound.insert(shortcut->key());
  int listed = 0;
  for (const QString& row : rows) {
    if (row == QStringLiteral("Keys") || row.startsWith(QLatin1Char('-'))) continue;  // the heading and its rule
    for (const QString& keys : row.split(QStringLiteral(", "))) {
      const QKeySequence sequence(keys, QKeySequence::PortableText);
      EXPECT_FALSE(sequence.isEmpty()) << keys.toStdString();
      EXPECT_TRUE(bound.contains(sequence)) << keys.toStdString() << " is not bound";
      ++listed;
    }
  }
  EXPECT_GE(listed, 24);
}

TEST_F(MainWindowTest, F1ShowsTheGuideWithItsPicturesAndWorkingContents) {
  QTest::keyClick(Window.get(), Qt::Key_F1);
  QApplication::processEvents();  // laid out, as before a user's first click
  auto& browser = Control<QTextBrowser>("User Guide");
  EXPECT_TRUE(browser.window()->isVisible());
  EXPECT_EQ(browser.window()->windowTitle(), "Murolux Help");
  EXPECT_TRUE(browser.toPlainText().startsWith("Murolux Help"));
  const QStringList pictures = Captures(GuideText(), QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
  for (const QString& picture : pictures) {
    const QVariant loaded =
        browser.document()->resource(QTextDocument::ImageResource, browser.source().resolved(picture));
    EXPECT_TRUE(loaded.isValid()) << picture.toStdString();
  }
  // The screenshots fit the page: nothing to scroll sideways.
  EXPECT_EQ(browser.horizontalScrollBar()->maximum(), 0);
  // Every link of the contents leads to its heading.
  QSet<QString> anchors;
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      for (const QString& name : it.fragment().charFormat().anchorNames()) anchors.insert(name);
  const QStringList links = Captures(GuideText(), QStringLiteral(R"(\]\(#([^)]+)\))"));
  ASSERT_GE(links.size(), 8);
  for (const QString& link : links) EXPECT_TRUE(anchors.contains(link)) << link.toStdString();
  // As a click on the link goes: to the address resolved against the page's.
  browser.setSource(browser.source().resolved(QUrl(QStringLiteral("#keyboard-shortcuts"))));
  QApplication::processEvents();
  EXPECT_GT(browser.verticalScrollBar()->value(), 0);
  EXPECT_TRUE(browser.toPlainText().startsWith("Murolux Help"));  // the same page, scrolled
}

TEST(Guide, HeadingAnchorsAreTheHeadingsInLowerCaseWithDashes) {
  EXPECT_EQ(HeadingAnchor("Saving, printing and copying"), "saving-printing-and-copying");
  EXPECT_EQ(HeadingAnchor("The window and its controls"), "the-window-and-its-controls");
}

TEST(About, NamesTheVersionTheLicenceAndEveryLibrary) {
  TestApp();
  TAboutBox box;
  const QString text = Control<QLabel>(box, "About").text();
  EXPECT_TRUE(text.contains(QStringLiteral("Version " MUROLUX_VERSION))) << text.toStdString();
  EXPECT_TRUE(text.contains("GPL-3.0-or-later"));
  for (const char* library :
       {"Qt", "libjpeg-turbo", "libpng", "zlib", "libwebp", "libheif", "Little CMS", "potrace"})
    EXPECT_TRUE(text.contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(library)))) << library;
  EXPECT_TRUE(text.contains("LGPL-3.0-or-later"));  // libheif's, for one
}

}  // namespace
}  // namespace murolux::app
