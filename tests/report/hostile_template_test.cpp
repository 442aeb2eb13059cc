// Small hostile templates: bands whose rows multiply without adding pages, and
// attribute numbers far outside what the format means. Reading and laying
// them out ends with a clear error or clamped values, never a hang or a cast
// of a value an integer cannot hold (the sanitizer build checks the casts).

#include <gtest/gtest.h>

#include <string>

#include "report/expression.h"
#include "report/fr3_reader.h"
#include "report/layout.h"

namespace vesk::report {
namespace {

// A master and a detail band of a million rows each and no height, with
// `objects` in the detail band: a million million rows on one page. Two
// objects a row reach the object limit before the row limit.
std::string Multiplying(const std::string& objects) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
<TfrxMasterData Name="MasterData1" Height="0" Top="20" RowCount="1000000"/>
<TfrxDetailData Name="DetailData1" Height="0" Top="40" RowCount="1000000">)" +
         objects + R"(</TfrxDetailData></TfrxReportPage></TfrxReport>)";
}

TEST(HostileTemplate, RowsMultiplyingAcrossBandsStopAtTheNamedLimit) {
  struct Case {
    std::string objects, limit;
  } cases[] = {
      {"", "goes through more than " + std::to_string(kMaxLaidOutRows) + " data rows (band DetailData1)"},
      {R"(<TfrxLineView Name="L1" Width="10"/><TfrxLineView Name="L2" Width="10"/>)",
       "places more than " + std::to_string(kMaxPlacedObjects) + " objects"},
  };
  for (const auto& c : cases) {
    const std::string text = Multiplying(c.objects);
    EXPECT_LT(text.size(), 600u);
    const ReportTemplate t = ReadFr3(text, {});
    try {
      LayOut(t, {}, {});
      ADD_FAILURE() << "laid out: " << c.objects;
    } catch (const ExpressionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.limit), std::string::npos) << e.what();
    }
  }
}

TEST(HostileTemplate, AttributeNumbersBeyondTheirRangeAreClampedAndNamed) {
  const std::string text = R"(<TfrxReport><TfrxReportPage Name="Page1" LeftMargin="1e300" TopMargin="-1e300">
<TfrxMasterData Name="MasterData1" Height="1e300" Top="-1e300" RowCount="2">
<TfrxMemoView Name="Huge" Left="1e300" Top="-1e300" Width="1e300" Height="1e300" Rotation="1e300" Font.Size="1e300"
  Font.Style="1e300" Font.Color="1e300" Frame.Typ="1e300" Frame.Color="-1e300" Color="1e300" GapX="1e300" Text="x"/>
<TfrxMemoView Name="Low" Rotation="-1e300" Font.Height="-1e300" Font.Style="-7" Frame.Typ="-3" Font.Color="-1e19" Text="y"/>
<TfrxMemoView Name="Usual" Rotation="450" Font.Height="-16" Font.Style="3" Frame.Typ="15" Font.Color="255" Color="65280" Text="z"/>
<TfrxMemoView Name="Turned" Rotation="-90.5" Text="w"/>
</TfrxMasterData></TfrxReportPage></TfrxReport>)";
  std::vector<std::string> log;
  const ReportTemplate t = ReadFr3(text, [&](const std::string& line) { log.push_back(line); });
  const auto& band = t.pages.at(0).bands.at(0);
  const ReportObject& huge = band.objects.at(0);
  const ReportObject& low = band.objects.at(1);
  const ReportObject& usual = band.objects.at(2);
  for (const ReportObject* o : {&huge, &low}) {
    EXPECT_GE(o->rotation, 0) << o->name.toStdString();
    EXPECT_LT(o->rotation, 360) << o->name.toStdString();
    EXPECT_EQ(o->font.size, 1000) << o->name.toStdString();
    EXPECT_EQ(o->font.color, QColor(Qt::black)) << o->name.toStdString();
  }
  EXPECT_EQ(huge.font.style, 15);
  EXPECT_EQ(huge.frame.typ, 15);
  EXPECT_EQ(huge.frame.color, QColor(Qt::black));
  EXPECT_FALSE(huge.fill.isValid());  // no colour: the default, none
  EXPECT_DOUBLE_EQ(huge.left, 1e5);
  EXPECT_DOUBLE_EQ(huge.top, -1e5);
  EXPECT_DOUBLE_EQ(band.height, 1e5);
  EXPECT_EQ(low.font.style, 0);
  EXPECT_EQ(low.frame.typ, 0);
  // What was in range reads as before.
  EXPECT_EQ(usual.rotation, 90);
  EXPECT_EQ(usual.font.size, 12);
  EXPECT_EQ(usual.font.style, 3);
  EXPECT_EQ(usual.frame.typ, 15);
  EXPECT_EQ(usual.font.color, QColor(255, 0, 0));
  EXPECT_EQ(usual.fill, QColor(0, 255, 0));
  EXPECT_EQ(band.objects.at(3).rotation, 270);
  for (const char* named : {"Huge.Font.Size", "Huge.Left", "Huge.Color=\"1e300\" (no colour",
                            "Low.Font.Height", "Low.Font.Color", "MasterData1.Height", "Page1.LeftMargin"}) {
    bool found = false;
    for (const auto& line : log) found = found || line.find(named) != std::string::npos;
    EXPECT_TRUE(found) << named;
  }
  // Laid out, the clamped values stay on the paper's scale.
  const PreparedReport out = LayOut(t, {}, {});
  ASSERT_FALSE(out.pages.empty());
  for (const auto& page : out.pages)
    for (const auto& o : page.objects) EXPECT_LT(std::abs(o.rect.left()), 1e7) << o.object->name.toStdString();
}

}  // namespace
}  // namespace vesk::report
