// Every export written from one report and read back by the program a user
// would open it with: LibreOffice for documents and spreadsheets, Qt's image
// readers for pictures, plain reading for texts.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "report/report_fixture.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

using report::ExportFormat;

// The two queries feed groups.fr3: offices ordered by city for the grouping, and the agents.
const std::vector<std::string> kSql = {"select * from offices order by city, id", "select * from agents"};

// The texts every export of groups.fr3 carries, whatever its layout.
const char* const kTexts[] = {"Offices", "City: Москва", "Тверская", "agent Петров", "Арбат", "2 offices in Москва: 200,50",
                              "City: Тула", "agent Сидоров", "Grand total 1200,5, largest 1000"};

// Reports each missing text together with the whole converted text, so a single run shows every
// gap.
void ExpectTexts(const std::string& text, const std::string& what) {
  for (const char* t : kTexts) EXPECT_NE(text.find(t), std::string::npos) << what << " lacks " << t << ":\n" << text;
}

// LibreOffice converts each document export, text documents to UTF-8 text and spreadsheets to CSV,
// and the result must carry every expected text.
TEST_F(ReportTest, DocumentExportsReadBackByLibreOffice) {
  const struct {
    ExportFormat format;
    const char* file;
    const char* convertTo;
  } cases[] = {
      {ExportFormat::Odt, "r.odt", "txt:Text (encoded):UTF8"},
      {ExportFormat::Rtf, "r.rtf", "txt:Text (encoded):UTF8"},
      {ExportFormat::Html, "r.html", "txt:Text (encoded):UTF8"},
      {ExportFormat::Ods, "r.ods", "csv:Text - txt - csv (StarCalc):44,34,76"},
      {ExportFormat::Xls, "r.xls", "csv:Text - txt - csv (StarCalc):44,34,76"},
      {ExportFormat::Xml, "r.xml", "csv:Text - txt - csv (StarCalc):44,34,76"},
  };
  for (const auto& c : cases) {
    const std::string path = Render("groups.fr3", kSql, c.format, c.file);
    ExpectTexts(Converted(path, c.convertTo), c.file);
  }
  // A real legacy workbook: the OLE2 compound file signature.
  EXPECT_EQ(ReadFileText(Path("r.xls")).substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

// LibreOffice's launcher leaves its work to a child: an XLS export that
// overruns its time ends the whole process group, so no child goes on to make
// the removed profile again.
TEST_F(ReportTest, XlsExportPastItsTimeEndsEveryLibreOfficeProcess) {
  // The script takes the place of soffice: it records its first argument, which carries the
  // profile location, starts a background child that would create the profile's user directory
  // after 30 seconds, writes the child's pid and waits.
  const std::string hanging = Path("hanging.sh");
  std::ofstream(hanging) << "#!/bin/sh\necho \"$1\" > '" << Path("hung.txt") << "'\n"
                         << "(sleep 30; mkdir -p \"${1#-env:UserInstallation=file://}/user\") &\n"
                         << "echo $! > '" << Path("child.pid") << "'\nwait\n";
  std::filesystem::permissions(hanging, std::filesystem::perms::owner_all);
  ScopedEnv soffice("VESK_SOFFICE", hanging);
  // A one-second limit makes the export overrun while the script waits.
  ScopedEnv limit("VESK_SOFFICE_TIMEOUT_S", "1");
  ScopedEnv oneShot("VESK_OFFICE_INSTANCE", "none");
  try {
    Render("groups.fr3", kSql, ExportFormat::Xls, "r.xls");
    ADD_FAILURE() << "the export did not fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("did not finish in time"), std::string::npos) << e.what();
  }
  const std::string hung = ReadFileText(Path("hung.txt"));
  const std::string child = ReadFileText(Path("child.pid"));
  ASSERT_FALSE(child.empty());
  bool ended = false;  // gone, or a zombie nobody reaped yet
  // Polls up to 100 times at 20 ms, about two seconds, reading the child's /proc stat, where the
  // state letter follows the ") " after the command name.
  for (int i = 0; i < 100 && !ended; ++i, ::usleep(20000)) {
    const std::string stat = ReadFileText("/proc/" + std::to_string(std::stoi(child)) + "/stat");
    const auto state = stat.find(") ");
    ended = stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
  }
  EXPECT_TRUE(ended) << "LibreOffice's child " << child << " still runs";
  const std::string profile = hung.substr(hung.find("file://") + 7, hung.find('\n') - hung.find("file://") - 7);
  // Neither the removed profile nor a partial workbook may remain.
  EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
  EXPECT_FALSE(std::filesystem::exists(Path("r.xls")));
}

// The CSV keeps the expected texts, with semicolons between cells and CRLF at row ends; the TXT
// export separates pages with form feeds.
TEST_F(ReportTest, TextExportsKeepRowsAndPages) {
  const std::string csv = ReadFileText(Render("groups.fr3", kSql, ExportFormat::Csv, "r.csv"));
  ExpectTexts(csv, "CSV");
  // The CSV begins with a fixed three-byte prefix.
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.find(";Тверская;;;short;120,50\r\n"), std::string::npos) << csv;

  const std::string list = "select name, amount from contracts order by id";
  const std::string txt = ReadFileText(Render("list.fr3", {list}, ExportFormat::Txt, "r.txt"));
  const std::string pdf = Render("list.fr3", {list}, ExportFormat::Pdf, "r.pdf");
  // n form feeds split n + 1 pages, which must equal the page count of the PDF of the same list.
  EXPECT_EQ(std::count(txt.begin(), txt.end(), '\f') + 1, PdfPages(pdf));
  // All 300 contracts appear with their count and sum in the summary, and the first, middle and
  // last rows are present.
  EXPECT_NE(txt.find("Rows: 300, total: 45225,00"), std::string::npos);
  for (int i : {1, 150, 300}) EXPECT_NE(txt.find("Договор " + std::to_string(i) + " "), std::string::npos) << i;
  // SimpleText drops page breaks and blank lines but keeps every row.
  const std::string simple = ReadFileText(Render("list.fr3", {list}, ExportFormat::SimpleText, "s.txt"));
  EXPECT_EQ(simple.find('\f'), std::string::npos);
  EXPECT_EQ(simple.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(simple.find("Договор 300"), std::string::npos);
}

// Each image format writes one file per page: the first under the given name and later pages with
// the page number before the extension.
TEST_F(ReportTest, ImageExportsOneFilePerPage) {
  const std::string list = "select name, amount from contracts where id <= 70 order by id";  // two pages
  for (const auto& [format, ext] : {std::pair{ExportFormat::Bmp, "bmp"}, {ExportFormat::Jpeg, "jpeg"},
                                    {ExportFormat::Tiff, "tif"}, {ExportFormat::Gif, "gif"}}) {
    const std::string first = Render("list.fr3", {list}, format, std::string("img.") + ext);
    const std::string second = Path(std::string("img.2.") + ext);
    for (const auto& path : {first, second}) {
      QImageReader reader(QString::fromStdString(path));
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << path << ": " << reader.errorString().toStdString();
      // Every page image has the same size, 794 by 1123 pixels.
      EXPECT_EQ(image.size(), QSize(794, 1123)) << path;
      // Samples every third pixel in both directions; more than 200 dark samples show printed
      // content.
      int dark = 0;
      for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) dark += image.pixelColor(x, y).lightness() < 100;
      EXPECT_GT(dark, 200) << path;  // texts and frames, not a blank page
    }
    // The list fills only two pages, so a third file must not exist.
    EXPECT_FALSE(std::filesystem::exists(Path(std::string("img.3.") + ext)));
  }
}

}  // namespace
}  // namespace vesk::test
