// Painting placed texts: a text that fits its box is drawn without a clip,
// one that does not is cut at the box's edges.

#include <gtest/gtest.h>

#include <QImage>

#include "report/page_painter.h"
#include "report/prepared_report.h"
#include "report/report_fixture.h"

namespace vesk::test {
namespace {

int DarkPixels(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y).lightness() < 160 ? 1 : 0;
  return n;
}

TEST_F(ReportTest, TextsThatFitAreDrawnAndLongerOnesStayInsideTheirBoxes) {
  report::ReportObject memo;
  memo.gapX = 0;
  memo.gapY = 0;
  report::PreparedPage page{400, 200, {}};
  // Latin, Cyrillic, digits and a document's symbols that fit; a text of
  // wide letters in a narrow box; a text of another script (measured only by
  // shaping) in a narrow box; symbols in a narrow box.
  page.objects.push_back({&memo, QRectF(10, 10, 200, 20), QStringLiteral("Ab Вв Ёё 12,50"), false});
  page.objects.push_back({&memo, QRectF(220, 10, 170, 20), QStringLiteral("Договор № 7 — «Дом» 5‰…"), false});
  page.objects.push_back({&memo, QRectF(10, 60, 30, 20), QStringLiteral("WWWWWWWWWWWWWWWW"), false});
  page.objects.push_back({&memo, QRectF(10, 110, 30, 20), QStringLiteral("שלום שלום שלום שלום"), false});
  page.objects.push_back({&memo, QRectF(10, 160, 30, 20), QStringLiteral("№№№№№№ —— ‰‰‰‰ ……"), false});
  const QImage image = report::PageImage(page, 1.0);
  EXPECT_GT(DarkPixels(image, QRect(10, 10, 200, 20)), 40);
  EXPECT_GT(DarkPixels(image, QRect(220, 10, 170, 20)), 40);
  EXPECT_GT(DarkPixels(image, QRect(10, 60, 30, 20)), 40);
  for (const int top : {55, 105, 155})
    EXPECT_EQ(DarkPixels(image, QRect(41, top, 350, 30)), 0) << top;  // nothing beyond the box
  EXPECT_EQ(DarkPixels(image, QRect(0, 32, 400, 26)), 0);  // nor below the first texts' boxes
}

}  // namespace
}  // namespace vesk::test
