// Templates laid out over real cursors and rendered: PDF read back with
// pdftotext, page images read back with Qt.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "report/fr3_model.h"
#include "report/report_fixture.h"

namespace vesk::test {
namespace {

using report::ExportFormat;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

std::vector<std::string> Pages(const std::string& all) {
  std::vector<std::string> pages;
  for (std::size_t start = 0, end; (end = all.find('\f', start)) != std::string::npos; start = end + 1)
    pages.push_back(all.substr(start, end - start));
  return pages;
}

// Where `s` stands not followed by a digit ("row 9" is not "row 90").
std::size_t FindWhole(const std::string& page, const std::string& s) {
  for (auto pos = page.find(s); pos != std::string::npos; pos = page.find(s, pos + 1))
    if (pos + s.size() >= page.size() || !std::isdigit(static_cast<unsigned char>(page[pos + s.size()]))) return pos;
  return std::string::npos;
}

int PageOf(const std::vector<std::string>& pages, const std::string& s) {
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (FindWhole(pages[p], s) != std::string::npos) return static_cast<int>(p);
  return -1;
}

// Shots of rendered pages stay under the build folder for people to look at.
void KeepShot(const std::string& path, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(VESK_CLI_PATH).parent_path() / "report-shots";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(path, dir / name, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ReportTest, ListOverThreeHundredRowsWithPageHeaderFooterAndTotals) {
  const std::string pdf = Render("list.fr3", {"select name, amount from contracts order by id"}, ExportFormat::Pdf, "list.pdf");
  const int pages = PdfPages(pdf);
  ASSERT_GE(pages, 5);
  const std::string text = PdfText(pdf);
  EXPECT_EQ(Count(text, "Договор "), 300u);
  EXPECT_EQ(Count(text, "Список договоров"), 1u);  // the title on the first page only
  EXPECT_EQ(Count(text, "Amount"), static_cast<std::size_t>(pages));  // the page header on every page
  for (int p = 1; p <= pages; ++p)
    EXPECT_NE(text.find("Page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos) << p;
  EXPECT_NE(text.find("Rows: 300, total: 45225,00"), std::string::npos);
  EXPECT_NE(text.find("300,25"), std::string::npos);  // %2.2n of the last amount
  EXPECT_LT(text.find("Договор 299"), text.find("Договор 300"));
  EXPECT_EQ(Count(text, "\f"), static_cast<std::size_t>(pages));
  const Command png = RunCommand("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + Path("list") + "'");
  ASSERT_EQ(png.exit, 0) << png.out;
  KeepShot(Path("list-1.png"), "list-page1.png");
}

TEST_F(ReportTest, GroupsWithTotalsDetailRowsStretchedMemosAndPictures) {
  const std::string pdf = Render("groups.fr3",
                                 {"select * from offices order by city, id", "select * from agents"},
                                 ExportFormat::Pdf, "groups.pdf");
  EXPECT_EQ(PdfPages(pdf), 1);
  const std::string text = PdfText(pdf);
  const auto at = [&](const std::string& s) {
    const auto pos = text.find(s);
    EXPECT_NE(pos, std::string::npos) << s << "\n" << text;
    return pos;
  };
  // Groups open and close in order, each footer with its own total.
  EXPECT_LT(at("City: Москва"), at("Тверская"));
  EXPECT_LT(at("Тверская"), at("agent Иванов"));
  EXPECT_LT(at("agent Петров"), at("Арбат"));
  EXPECT_LT(at("Арбат"), at("2 offices in Москва: 200,50"));
  EXPECT_LT(at("2 offices in Москва: 200,50"), at("City: Тула"));
  EXPECT_LT(at("Центр"), at("agent Сидоров"));
  EXPECT_LT(at("agent Сидоров"), at("one office in Тула:"));
  EXPECT_NE(text.find("Grand total 1200,5, largest 1000"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "agent "), 3u);  // the filter keeps each office's own agents

  const std::string bmp = Render("groups.fr3", {"select * from offices order by city, id", "select * from agents"},
                                 ExportFormat::Bmp, "groups.bmp");
  const QImage page(QString::fromStdString(bmp));
  ASSERT_EQ(page.size(), QSize(794, 1123));
  const double margin = 10 * report::kPxPerMm;
  // The picture's left half is red and right half blue, scaled to 64 x 32.
  EXPECT_EQ(page.pixelColor(static_cast<int>(margin + 10), static_cast<int>(margin + 16 + 2 + 16)), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(static_cast<int>(margin + 54), static_cast<int>(margin + 16 + 2 + 16)), QColor(Qt::blue));
  // The stretched note's frame runs down over its four lines (the memo is 20 pixels high in the template).
  int run = 0, longest = 0;
  for (int y = 0; y < page.height(); ++y) {
    run = page.pixelColor(static_cast<int>(margin + 220), y).lightness() < 128 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GT(longest, 55);
  const Command png = RunCommand("pdftoppm -png -r 60 '" + pdf + "' '" + Path("groups") + "'");
  ASSERT_EQ(png.exit, 0) << png.out;
  KeepShot(Path("groups-1.png"), "groups-page1.png");
}

TEST_F(ReportTest, KeepTogetherGroupsStartOnANewPageInsteadOfSplitting) {
  const std::string text = R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxGroupHeader Name="GroupHeader1" Height="24" Top="20" Condition="&#60;UserData.&#34;id&#34;&#62; div 40" KeepTogether="True">
      <TfrxMemoView Name="G" Left="0" Top="0" Width="300" Height="22" Text="Group [&#60;UserData.&#34;id&#34;&#62; div 40]"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="18" Top="60" DataSet="UserData" DataSetName="UserData">
      <TfrxMemoView Name="R" Left="20" Top="0" Width="300" Height="18" Text="row [UserData.&#34;id&#34;] line [Line#]"/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="GroupFooter1" Height="20" Top="100">
      <TfrxMemoView Name="T" Left="20" Top="0" Width="300" Height="18" Text="sum [SUM(&#60;UserData.&#34;id&#34;&#62;, MasterData1)]"/>
    </TfrxGroupFooter></TfrxReportPage></TfrxReport>)";
  std::vector<std::string> logged;
  auto report = report::CurrentEngine()->Load(text, [&](const std::string& l) { logged.push_back(l); });
  EXPECT_TRUE(logged.empty()) << logged.front();
  const std::string pdf = Path("keep.pdf");
  report->Export(ExportFormat::Pdf, pdf, {{"UserData", Cursor("select id from contracts order by id")}});
  const std::string all = PdfText(pdf);
  const std::vector<std::string> pages = Pages(all);
  const auto pageOf = [&](const std::string& s) { return PageOf(pages, s); };
  EXPECT_EQ(Count(all, "row "), 300u);
  for (int g = 0; g <= 7; ++g) {
    const int first = std::max(1, g * 40), last = std::min(300, g * 40 + 39);
    const int page = pageOf("Group " + std::to_string(g) + "\n");
    EXPECT_EQ(pageOf("row " + std::to_string(first) + " line 1\n"), page) << g;
    EXPECT_EQ(pageOf("row " + std::to_string(last) + " line"), page) << g;
    int sum = 0;
    for (int i = first; i <= last; ++i) sum += i;
    EXPECT_EQ(pageOf("sum " + std::to_string(sum) + "\n"), page) << g;
  }
  EXPECT_GT(pages.size(), 4u);
}

TEST_F(ReportTest, PageBandsTitlesChildrenOverlaysAndNewPages) {
  const std::string pdf = Render("pages.fr3", {"select id from contracts where id <= 120 order by id"},
                                 ExportFormat::Pdf, "pages.pdf");
  const std::vector<std::string> pages = Pages(PdfText(pdf));
  ASSERT_GE(pages.size(), 4u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const bool first = p == 0, last = p + 1 == pages.size();
    EXPECT_EQ(pages[p].find("Title of the report") != std::string::npos, first) << p;
    EXPECT_EQ(pages[p].find("Continued") != std::string::npos, !first) << p;  // PrintOnFirstPage off
    EXPECT_EQ(pages[p].find("more follows") != std::string::npos, !last) << p;  // PrintOnLastPage off
    for (const char* each : {"Column heading", "DRAFT", "Head of list"})  // ReprintOnNewPage header
      EXPECT_NE(pages[p].find(each), std::string::npos) << each << " on page " << p;
  }
  for (int id = 1; id <= 120; ++id) {
    const std::string row = " row " + std::to_string(id), child = "child of " + std::to_string(id);
    ASSERT_GE(PageOf(pages, row), 0) << id;
    ASSERT_EQ(PageOf(pages, row), PageOf(pages, child)) << id;
    EXPECT_LT(FindWhole(pages[PageOf(pages, row)], row), FindWhole(pages[PageOf(pages, row)], child)) << id;
  }
  // Each group starts a page of its own.
  EXPECT_NE(PageOf(pages, " row 49"), PageOf(pages, " row 50"));
  EXPECT_NE(PageOf(pages, " row 99"), PageOf(pages, " row 100"));
  EXPECT_EQ(PageOf(pages, "Group 1"), PageOf(pages, " row 50"));
  ASSERT_GE(PageOf(pages, "Group 2"), 0);
  EXPECT_LT(pages[PageOf(pages, "Group 2")].find("Group 2"), pages[PageOf(pages, "Group 2")].find(" row 100"));
}

TEST_F(ReportTest, AnEmptyTemplateIsAnEmptyPage) {
  auto report = report::CurrentEngine()->Load("", {});
  const std::string pdf = Path("empty.pdf");
  report->Export(ExportFormat::Pdf, pdf, {});
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReportTest, ExpressionFailuresNameTheObject) {
  const std::string text = R"(<TfrxReport><TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Height="20" Top="20" DataSet="UserData" DataSetName="UserData">
      <TfrxMemoView Name="Memo7" Left="0" Top="0" Width="100" Height="20" Text="[UserData.&#34;missing&#34;]"/>
    </TfrxMasterData></TfrxReportPage></TfrxReport>)";
  auto report = report::CurrentEngine()->Load(text, {});
  try {
    report->Export(ExportFormat::Pdf, Path("bad.pdf"), {{"UserData", Cursor("select * from offices")}});
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Memo7: dataset UserData has no field missing");
  }
}

}  // namespace
}  // namespace vesk::test
