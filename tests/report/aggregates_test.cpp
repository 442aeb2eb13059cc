// Aggregates over bands laid out over real cursors: totals of nested groups,
// a running total in the data band, a detail band's totals per master row and
// the report's grand totals, each checked against sums made here from the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/cursor/query.h"
#include "report/fr3_reader.h"
#include "report/layout.h"
#include "report/report_fixture.h"

namespace vesk::test {
namespace {

// The FR3 template under test: group headers on region and then office, a master band whose memo
// prints a running SUM of amount, a detail band filtered to the current sale's items, a footer
// with those items' sum and count, office and region group footers, and a summary with the grand
// totals. The XML entities &#60;, &#34; and &#62; stand for <, " and >. Each memo joins its values
// with '|' so that Numbers can split them.
const char* const kTemplate = R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxGroupHeader Name="GH1" Height="10" Top="10" Condition="&#60;UserData.&#34;region&#34;&#62;"/>
  <TfrxGroupHeader Name="GH2" Height="10" Top="20" Condition="&#60;UserData.&#34;office&#34;&#62;"/>
  <TfrxMasterData Name="MasterData1" Height="12" Top="30" DataSet="UserData" DataSetName="UserData">
    <TfrxMemoView Name="Run" Left="0" Top="0" Width="300" Height="12" Text="[SUM(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]"/>
  </TfrxMasterData>
  <TfrxDetailData Name="DetailData1" Height="12" Top="40" DataSet="UserData_2" DataSetName="UserData_2" Filter="&#60;UserData_2.&#34;sale_id&#34;&#62; = &#60;UserData.&#34;id&#34;&#62;"/>
  <TfrxFooter Name="Footer1" Height="12" Top="50">
    <TfrxMemoView Name="Items" Left="0" Top="0" Width="300" Height="12" Text="[SUM(&#60;UserData_2.&#34;qty&#34;&#62;,DetailData1)]|[COUNT(DetailData1)]"/>
  </TfrxFooter>
  <TfrxGroupFooter Name="GF2" Height="12" Top="60">
    <TfrxMemoView Name="Office" Left="0" Top="0" Width="700" Height="12" Text="[SUM(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[MIN(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[MAX(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[AVG(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[COUNT(MasterData1)]"/>
  </TfrxGroupFooter>
  <TfrxGroupFooter Name="GF1" Height="12" Top="70">
    <TfrxMemoView Name="Region" Left="0" Top="0" Width="300" Height="12" Text="[SUM(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[COUNT(MasterData1)]"/>
  </TfrxGroupFooter>
  <TfrxReportSummary Name="Summary" Height="12" Top="80">
    <TfrxMemoView Name="Total" Left="0" Top="0" Width="300" Height="12" Text="[SUM(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[SUM(&#60;UserData_2.&#34;qty&#34;&#62;,DetailData1)]"/>
  </TfrxReportSummary>
</TfrxReportPage></TfrxReport>)";

// One sales row, both as generated and as read back from the database.
struct Sale {
  int id;
  std::string region, office;
  double amount;
};

// The numbers of a "a|b|c" text, read with either decimal separator.
std::vector<double> Numbers(const QString& text) {
  std::vector<double> out;
  for (QString part : text.split(QLatin1Char('|'))) out.push_back(part.replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
  return out;
}

class ReportAggregatesTest : public ReportTest {};

TEST_F(ReportAggregatesTest, GroupRunningDetailAndGrandTotalsMatchTheRows) {
  // 47 sales over three regions of two offices each, amounts that do not add
  // up exactly in binary; 0 to 3 items a sale.
  std::vector<Sale> sales;
  std::map<int, std::vector<double>> items;
  std::string salesSql, itemsSql;
  // Region is id % 3 and office is id % 2. For id 8 that gives R2 and O0, with amount 0.8 + 1 *
  // 0.013 = 0.813. A sale has id % 4 items, so id 3 has three items with qty 0.33, 0.63 and 0.93,
  // and id 4 has none.
  for (int id = 1; id <= 47; ++id) {
    Sale s{id, "R" + std::to_string(id % 3), "O" + std::to_string(id % 2), id * 0.1 + (id % 7) * 0.013};
    // std::to_string writes six decimals, so these literals are rounded. That is why the expected
    // sums come from the rows read back below, not from s.amount.
    salesSql += (salesSql.empty() ? "" : ",") + ("(" + std::to_string(id) + ",'" + s.region + "','" + s.office + "'," +
                                                 std::to_string(s.amount) + ")");
    sales.push_back(s);
    for (int k = 0; k < id % 4; ++k) {
      const double qty = 0.3 * (k + 1) + id * 0.01;
      itemsSql += (itemsSql.empty() ? "" : ",") + ("(" + std::to_string(id) + "," + std::to_string(qty) + ")");
    }
  }
  Exec("create table sales (id integer, region varchar(10), office varchar(10), amount float)");
  Exec("insert into sales values " + salesSql);
  Exec("create table items (sale_id integer, qty float)");
  Exec("insert into items values " + itemsSql);
  // The order must match the nesting of the group conditions (region, then office). A group footer
  // prints where that value changes between consecutive rows.
  TADOQuery* master = Cursor("select * from sales order by region, office, id");
  TADOQuery* detail = Cursor("select * from items order by sale_id");
  // The rows as the database holds them (the literals above were rounded).
  std::vector<Sale> ordered;
  for (master->First(); !master->Eof(); master->Next())
    ordered.push_back({master->FieldByName("id").AsInteger(), master->FieldByName("region").AsString(),
                       master->FieldByName("office").AsString(), master->FieldByName("amount").AsFloat()});
  items.clear();
  // Each sale's quantities, keyed by sale_id. Sales without items get no entry.
  for (detail->First(); !detail->Eof(); detail->Next())
    items[detail->FieldByName("sale_id").AsInteger()].push_back(detail->FieldByName("qty").AsFloat());
  // Moves the caller's cursor away from the first row, so the last check shows that LayOut puts it
  // back.
  master->SetRecNo(5);

  const report::ReportTemplate t = report::ReadFr3(kTemplate, {});
  // The template's DataSet names are bound to the two cursors here.
  const report::PreparedReport out = report::LayOut(t, {{"UserData", master}, {"UserData_2", detail}}, {});
  // For each memo name, the numbers of every printed instance, in page and print order.
  std::map<std::string, std::vector<std::vector<double>>> printed;
  for (const auto& page : out.pages)
    for (const auto& o : page.objects) printed[o.object->name.toStdString()].push_back(Numbers(o.text));

  // What each band must show, in print order.
  std::vector<std::vector<double>> run, itemTotals, offices, regions;
  // running is never reset, because the master band's SUM is checked as a running total over the
  // whole report.
  double running = 0, grand = 0, allItems = 0;
  // Walks the sorted rows as runs of one region, each split into runs of one office. This rebuilds
  // the bands' print order: one Run per row, one Office per office run and one Region per region
  // run.
  for (std::size_t i = 0; i < ordered.size();) {
    const std::size_t regionStart = i;
    double regionSum = 0;
    while (i < ordered.size() && ordered[i].region == ordered[regionStart].region) {
      const std::size_t officeStart = i;
      // Min and max start from the office's first row, so they are never compared with an
      // unrelated seed.
      double sum = 0, low = ordered[i].amount, high = ordered[i].amount;
      for (; i < ordered.size() && ordered[i].region == ordered[officeStart].region &&
             ordered[i].office == ordered[officeStart].office;
           ++i) {
        const Sale& s = ordered[i];
        running += s.amount;
        sum += s.amount;
        regionSum += s.amount;
        grand += s.amount;
        low = std::min(low, s.amount);
        high = std::max(high, s.amount);
        run.push_back({running});
        // Only sales that have items add an Items row. The test therefore requires that Footer1
        // does not print for a master row whose detail is empty.
        if (const auto it = items.find(s.id); it != items.end()) {
          double qty = 0;
          for (double q : it->second) qty += q;
          for (double q : it->second) allItems += q;
          itemTotals.push_back({qty, static_cast<double>(it->second.size())});
        }
      }
      // The office's row count gives both the COUNT value and the divisor for AVG.
      const auto n = static_cast<double>(i - officeStart);
      offices.push_back({sum, low, high, sum / n, n});
    }
    regions.push_back({regionSum, static_cast<double>(i - regionStart)});
  }
  const std::map<std::string, std::vector<std::vector<double>>> expected = {
      {"Run", run}, {"Items", itemTotals}, {"Office", offices}, {"Region", regions}, {"Total", {{grand, allItems}}}};
  for (const auto& [name, rows] : expected) {
    // Checks the counts first, so that indexing printed rows stays in range. .at(c) throws if a
    // memo printed fewer values than expected.
    ASSERT_EQ(printed[name].size(), rows.size()) << name;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        EXPECT_NEAR(printed[name][r].at(c), rows[r][c], 1e-6) << name << " row " << r << " value " << c;
  }
  // id % 3 gives three regions, and id % 2 gives two offices within each, so six office footers.
  EXPECT_EQ(regions.size(), 3u);
  EXPECT_EQ(offices.size(), 6u);
  EXPECT_EQ(master->RecNo(), 5);  // the caller's cursor is back where it stood
}

TEST_F(ReportAggregatesTest, APageFooterTotalsTheRowsPrintedOnItsPage) {
  // Rows of several heights, so that a row often does not fit below the last
  // one and moves to the next page: it belongs to that page's total.
  Exec("create table sales (id integer, amount integer, tall varchar(200))");
  std::string values;
  // The amount is id * 10. The tall text has (id % 5) * 12 characters, from 0 to 48, so the
  // stretched rows differ in height.
  for (int id = 1; id <= 60; ++id)
    values += (values.empty() ? "" : ",") + ("(" + std::to_string(id) + "," + std::to_string(id * 10) + ",'" +
                                             std::string(static_cast<std::size_t>(id % 5) * 12, 'x') + "')");
  Exec("insert into sales values " + values);
  TADOQuery* sales = Cursor("select * from sales order by id");
  // Both memos stretch to their actual height. The narrow Tall memo grows with its text, and the
  // band grows with it.
  const report::ReportTemplate t = report::ReadFr3(
      R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
  <TfrxMasterData Name="MasterData1" Height="40" Top="10" Stretched="True" DataSet="UserData" DataSetName="UserData">
    <TfrxMemoView Name="Row" Left="0" Top="0" Width="60" Height="40" StretchMode="smActualHeight" Text="[UserData.&#34;amount&#34;]"/>
    <TfrxMemoView Name="Tall" Left="70" Top="0" Width="20" Height="40" StretchMode="smActualHeight" Text="[UserData.&#34;tall&#34;]"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PageFooter1" Height="30" Top="100">
    <TfrxMemoView Name="PageTotal" Left="0" Top="0" Width="300" Height="20" Text="[SUM(&#60;UserData.&#34;amount&#34;&#62;,MasterData1)]|[COUNT(MasterData1)]"/>
  </TfrxPageFooter>
</TfrxReportPage></TfrxReport>)",
      {});
  const report::PreparedReport out = report::LayOut(t, {{"UserData", sales}}, {});
  // More than two pages are required, so the footer's per-page reset is exercised more than once.
  ASSERT_GT(out.pages.size(), 2u);
  double all = 0;
  // For each page, sums and counts the Row memos printed there and compares them with that page's
  // footer. Exact equality holds because every amount is an integer.
  for (std::size_t p = 0; p < out.pages.size(); ++p) {
    double sum = 0, rows = 0;
    std::vector<double> footer;
    for (const auto& o : out.pages[p].objects) {
      if (o.object->name == "Row") {
        sum += o.text.toDouble();
        ++rows;
      }
      if (o.object->name == "PageTotal") footer = Numbers(o.text);
    }
    all += sum;
    ASSERT_EQ(footer.size(), 2u) << "page " << p + 1;
    EXPECT_EQ(footer[0], sum) << "page " << p + 1;
    EXPECT_EQ(footer[1], rows) << "page " << p + 1;
  }
  // The total is 10 * (1 + 2 + ... + 60) = 10 * 1830 = 18300. It would differ if any row were
  // printed twice or lost at a page break.
  EXPECT_EQ(all, 18300);  // every row printed once: 10 + 20 + ... + 600
}

}  // namespace
}  // namespace vesk::test
