/*
 * Checks ReadFr3, which turns FR3 template text into a ReportTemplate: paper in millimetres and
 * pixels, bands, objects, font sizes from pixel heights, colours from BGR values, pictures from
 * hex data, and an Fr3Error with a reason for text that is no template. Log lines go to the shared
 * Log through Collect, and a test clears Log before the reads it checks, so Logged sees only their
 * lines. PictureTemplate wraps a generated progressive JPEG in a template with one picture object
 * to test the limit on scans.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "report/fr3_reader.h"
#include "report/report_fixture.h"
#include "support/hostile_jpeg.h"

namespace vesk::report {
namespace {

// Shared by every test that passes Collect, so each test that checks it clears it first.
std::vector<std::string> Log;
const ReportLog Collect = [](const std::string& line) { Log.push_back(line); };

// True when any collected line contains part as a substring.
bool Logged(const std::string& part) {
  for (const auto& line : Log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(Fr3Reader, ReadsPagesBandsAndObjectsInTheFormatsUnits) {
  // An empty log callback, because this test checks no messages.
  const ReportTemplate t = ReadFr3(test::TemplateText("list.fr3"), {});
  ASSERT_EQ(t.pages.size(), 1u);
  const ReportPage& page = t.pages[0];
  EXPECT_DOUBLE_EQ(page.paperWidth, 210);
  // 210 mm at 96 dpi is 210 / 25.4 * 96 = 793.7 pixels.
  EXPECT_NEAR(page.WidthPx(), 793.7, 0.1);
  ASSERT_EQ(page.bands.size(), 5u);
  EXPECT_EQ(page.bands[2].kind, BandKind::MasterData);
  EXPECT_EQ(page.bands[2].dataSetName, "UserData");
  const ReportObject& amount = page.bands[2].objects[2];
  EXPECT_EQ(amount.name, "Memo3");
  // The text keeps the template's brackets and quotes exactly as written.
  EXPECT_EQ(amount.text, "[<UserData.\"amount\">]");
  EXPECT_EQ(amount.hAlign, HAlign::Right);
  EXPECT_EQ(amount.displayFormat.kind, FormatKind::Numeric);
  EXPECT_EQ(amount.displayFormat.format, "%2.2n");
  EXPECT_EQ(amount.frame.typ, 15);
  EXPECT_EQ(amount.font.size, 10);  // Font.Height -13 at 96 dpi
  EXPECT_EQ(page.bands[0].objects[0].font.size, 14);
  EXPECT_EQ(page.bands[0].objects[0].font.style, 1);
  EXPECT_EQ(page.bands[0].objects[0].text, "Список договоров");
  EXPECT_TRUE(t.usesTotalPages);
}

TEST(Fr3Reader, PictureColoursAndShapes) {
  const ReportTemplate t = ReadFr3(test::TemplateText("groups.fr3"), {});
  const auto& title = t.pages[0].bands[0];
  // The picture comes out as a decoded image, not as hex.
  ASSERT_FALSE(title.objects[0].picture.isNull());
  EXPECT_EQ(title.objects[0].picture.size(), QSize(16, 8));
  EXPECT_EQ(title.objects[2].shape, ShapeKind::Ellipse);
  EXPECT_EQ(title.objects[2].fill, QColor(255, 255, 0));  // Delphi 0x00FFFF is BGR: yellow
  // A group band's condition keeps the quoted field as text.
  EXPECT_EQ(t.pages[0].bands[1].condition, "UserData.\"city\"");
  EXPECT_FALSE(ColorFromDelphi(536870911).isValid());  // clNone
}

// A template whose picture is a JPEG (class TJPEGImage), with or without the
// 4-byte size some classes write before the data.
std::string PictureTemplate(const std::vector<std::uint8_t>& jpeg, bool sized) {
  // The class name goes before the picture data in the attribute.
  QByteArray data("\x0ATJPEGImage", 11);
  if (sized) {
    const auto size = static_cast<quint32>(jpeg.size());
    // The size is written low byte first, so a size of 1000 adds E8 03 00 00.
    for (int shift = 0; shift < 32; shift += 8) data.append(static_cast<char>((size >> shift) & 0xFF));
  }
  // The JPEG bytes follow, and everything is written as upper-case hex into Picture.PropData.
  data.append(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
  return "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"40\">"
         "<TfrxPictureView Name=\"Photo\" Left=\"0\" Top=\"0\" Width=\"64\" Height=\"48\" Picture.PropData=\"" +
         data.toHex().toUpper().toStdString() + "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
}

// Qt's JPEG reader has no limit of scans or time: a progressive JPEG of
// thousands of empty scans is refused (and named in the log), one within the
// limit is read; grey ones by the limited decoder, CMYK ones (which it does
// not turn into RGB) by Qt's reader once their scans are counted.
TEST(Fr3Reader, JpegPicturesOfTooManyScansAreLeftOut) {
  // Grey and CMYK JPEGs, each with and without the size before the data.
  for (int components : {1, 4}) {
    for (bool sized : {false, true}) {
      Log.clear();
      const ReportTemplate ok =
          ReadFr3(PictureTemplate(test::ProgressiveJpegOfEmptyScans(64, 48, 10, components), sized), Collect);
      EXPECT_EQ(ok.pages[0].bands[0].objects[0].picture.size(), QSize(64, 48)) << components << sized;
      EXPECT_FALSE(Logged("picture")) << components << sized;

      const ReportTemplate hostile =
          ReadFr3(PictureTemplate(test::ProgressiveJpegOfEmptyScans(640, 480, 20000, components), sized), Collect);
      EXPECT_TRUE(hostile.pages[0].bands[0].objects[0].picture.isNull()) << components << sized;
      EXPECT_TRUE(Logged("picture Photo: рисунок JPEG: больше 500 проходов (scans) прогрессивного JPEG"))
          << components << sized;
    }
  }
}

TEST(Fr3Reader, NamesWhatItLeavesOut) {
  Log.clear();
  const std::string text = R"(<?xml version="1.0"?>
<TfrxReport ScriptText.Text="begin ShowMessage('x'); end.">
  <TfrxDialogPage Name="Dialog1"/>
  <TfrxReportPage Name="Page1" Columns="2">
    <TfrxMasterData Name="MasterData1" Height="20" Top="20" KeepTogether="True" OnBeforePrint="MasterData1OnBeforePrint">
      <TfrxRichView Name="Rich1" Left="0" Top="0" Width="100" Height="20"/>
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="100" Height="20" Highlight.Color="255" Text="x"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";
  const ReportTemplate t = ReadFr3(text, Collect);
  // Rich1 is left out, so Memo1 is the band's only object.
  ASSERT_EQ(t.pages[0].bands[0].objects.size(), 1u);
  for (const char* name : {"script code", "TfrxDialogPage Dialog1", "TfrxRichView Rich1", "TfrxMemoView.Highlight.Color",
                           "TfrxReportPage.Columns", "script event TfrxMasterData.OnBeforePrint (MasterData1OnBeforePrint)",
                           "TfrxMasterData.KeepTogether"})
    EXPECT_TRUE(Logged(name)) << name;
  // The summary line starts with this prefix.
  EXPECT_TRUE(Logged("Информация: report template: not supported, left out: "));
}

TEST(Fr3Reader, BytesThatAreNoTemplateGiveTheReason) {
  // Each case pairs bytes with a part of the reason their error must name.
  struct Case {
    std::string text, reason;
  } cases[] = {
      {"", "no XML element"},
      {"<Workbook/>", "the root element is Workbook, not TfrxReport"},
      {"<TfrxReport><TfrxReportPage Name=\"P\">", "line"},
      {"<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"0\"/></TfrxReport>", "paper size"},
      {"PK\x03\x04 binary", "cannot be read"},
  };
  for (const auto& c : cases) {
    try {
      ReadFr3(c.text, {});
      // Reached only when ReadFr3 does not throw.
      ADD_FAILURE() << "read: " << c.text;
    } catch (const Fr3Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // Every reason follows the same opening phrase.
      EXPECT_NE(std::string(e.what()).find("the report template cannot be read"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vesk::report
