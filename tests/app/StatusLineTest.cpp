/*
 * Table test of FormatStatusLine: the file name without its folders, the pixel size, the dpi and
 * the rounded zoom, joined by " : ". The Long format starts with two spaces and the Short format
 * with none, so an empty name leaves a line that begins with " : ".
 */
#include "app/StatusLine.h"

#include <gtest/gtest.h>

namespace murolux::app {
namespace {

TEST(StatusLine, BothFormatsFromTheSamePieces) {
  struct Case {
    TStatusFormat format;
    const char* file;
    int w, h, dpi;
    double zoom;
    const char* expected;
  } cases[] = {
      {TStatusFormat::Long, "/home/u/pics/pic.png", 640, 480, 72, 100,
       "  pic.png : 640 x 480 pixels : 72 dpi : 100%"},
      {TStatusFormat::Short, "/home/u/pics/pic.png", 640, 480, 72, 100,
       "pic.png : 640 x 480 pixels : 72 dpi : 100%"},
      {TStatusFormat::Long, "pic.png", 640, 480, 72, 5, "  pic.png : 640 x 480 pixels : 72 dpi : 5%"},
      {TStatusFormat::Short, "", 1000, 1000, 300, 33.4, " : 1000 x 1000 pixels : 300 dpi : 33%"},
      // Halves go to the even neighbour.
      {TStatusFormat::Short, "a.jpg", 1, 1, 96, 12.5, "a.jpg : 1 x 1 pixels : 96 dpi : 12%"},
      {TStatusFormat::Short, "a.jpg", 1, 1, 96, 13.5, "a.jpg : 1 x 1 pixels : 96 dpi : 14%"},
  };
  // Zoom is rounded to a whole percent: 33.4 gives 33, 12.5 gives 12, and 13.5 gives 14.
  for (const Case& c : cases)
    EXPECT_EQ(FormatStatusLine(c.format, QString::fromUtf8(c.file), c.w, c.h, c.dpi, c.zoom).toStdString(),
              c.expected);
}

}  // namespace
}  // namespace murolux::app
