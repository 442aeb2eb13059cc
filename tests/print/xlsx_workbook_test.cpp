// The .xlsx engine on workbooks LibreOffice made (tests/data/excel): reading
// cells and formulas, typed values, check boxes (those of an .xls converted by
// LibreOffice included), what passes through, bad files; LibreOffice's
// conversions and their profiles.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "print/excel.h"
#include "print/excel_markers.h"
#include "print/libre_office.h"
#include "print/xlsx/cell_reference.h"
#include "print/xlsx/package.h"
#include "print/xlsx/vml_drawing.h"
#include "print/xlsx/workbook.h"
#include "rtl/ansi_string.h"
#include "support/app_dir_fixture.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

using print::xlsx::CellRef;
using print::xlsx::Package;
using print::xlsx::Workbook;

std::string Template(const std::string& name) { return std::string(std::getenv("VESK_TEST_DATA")) + "/excel/" + name; }

namespace fs = std::filesystem;

class XlsxWorkbookTest : public AppDirTest {
 protected:
  std::string Out(const std::string& name) { return (appDir() / name).string(); }
};

// The form check boxes LibreOffice finds in a workbook it opens: label and
// whether ticked, read from the OpenDocument copy it makes.
std::map<std::string, bool> CheckBoxesLibreOfficeSees(const std::string& workbook, const std::string& folder) {
  Package ods = Package::FromFile(print::ConvertWithLibreOffice(workbook, "ods", folder));
  const std::string content = ods.Read("content.xml").value_or("");
  std::map<std::string, bool> boxes;
  for (std::size_t at = 0; (at = content.find("<form:checkbox ", at)) != std::string::npos; ++at) {
    const std::string element = content.substr(at, content.find('>', at) - at);
    const auto label = element.find("form:label=\"");
    const std::string name = label == std::string::npos
                                 ? element.substr(element.find("form:name=\"") + 11)
                                 : element.substr(label + 12);
    boxes[name.substr(0, name.find('"'))] = element.find("form:current-state=\"checked\"") != std::string::npos;
  }
  return boxes;
}

// The cells LibreOffice shows for a workbook it opens (its first sheet as CSV),
// by row and column from 1; "" beyond them.
class LibreOfficeCells {
 public:
  LibreOfficeCells(const std::string& workbook, const std::string& folder) {
    fs::create_directories(folder);
    std::ifstream in(print::ConvertWithLibreOffice(workbook, "csv", folder), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Parse(text.str());
  }
  std::string At(int row, int column) const {
    if (row < 1 || static_cast<std::size_t>(row) > rows_.size()) return {};
    const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    return static_cast<std::size_t>(column) <= cells.size() ? cells[static_cast<std::size_t>(column - 1)] : std::string();
  }

 private:
  void Parse(const std::string& csv) {
    std::vector<std::string> row(1);
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
      const char ch = csv[i];
      if (quoted) {
        if (ch != '"') {
          row.back() += ch;
        } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
          row.back() += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (ch == '"') {
        quoted = true;
      } else if (ch == ',') {
        row.emplace_back();
      } else if (ch == '\n') {
        rows_.push_back(std::move(row));
        row.assign(1, std::string());
      } else if (ch != '\r') {
        row.back() += ch;
      }
    }
    if (row.size() > 1 || !row[0].empty()) rows_.push_back(std::move(row));
  }
  std::vector<std::vector<std::string>> rows_;
};

TEST(XlsxReferences, ColumnsAddressesAndSharedFormulas) {
  struct Case {
    const char* letters;
    int column;
  };
  for (const Case& c : {Case{"A", 1}, Case{"z", 26}, Case{"AA", 27}, Case{"IV", 256}, Case{"AAA", 703}, Case{"XFD", 16384}}) {
    EXPECT_EQ(print::xlsx::ColumnFromLetters(c.letters), c.column) << c.letters;
  }
  EXPECT_EQ(print::xlsx::ColumnLetters(703), "AAA");
  for (const char* bad : {"", "XFE", "AAAA", "A1"}) EXPECT_FALSE(print::xlsx::ColumnFromLetters(bad)) << bad;
  EXPECT_EQ(print::xlsx::ParseCellRef("$B$12")->row, 12);
  EXPECT_FALSE(print::xlsx::ParseCellRef("B0"));
  struct Shift {
    const char* formula;
    int rows, columns;
    const char* expected;
  };
  for (const Shift& s : {Shift{"A1+$B$2+B$3+$C4", 2, 1, "B3+$B$2+C$3+$C6"},
                         Shift{"SUM(A1:A3)&\"A1\"", 1, 0, "SUM(A2:A4)&\"A1\""},
                         Shift{"'Лист 2'!A1*Sheet2!B2+LOG10(A1)", 1, 1, "'Лист 2'!B2*Sheet2!C3+LOG10(B2)"},
                         Shift{"A1", -1, 0, "#REF!"}}) {
    EXPECT_EQ(print::xlsx::ShiftFormula(s.formula, s.rows, s.columns), s.expected) << s.formula;
  }
}

TEST_F(XlsxWorkbookTest, ReadsCellsAsTheSpreadsheetShowsThem) {
  Workbook book = Workbook::FromFile(Template("form.xlsx"));
  EXPECT_EQ(book.UsedRangeAddress(), "$A$1:$D$9");
  EXPECT_EQ(book.Formula({1, 1}), "Полис №##POLIS#NOMER# от ##POLIS#DATA#");  // shared string
  EXPECT_EQ(book.Formula({1, 2}), "=\"Имя: ##POLIS#FIO#\"&\"!\"");
  EXPECT_EQ(book.Formula({1, 3}), "42");
  EXPECT_EQ(book.Formula({2, 1}), "##POLIS#FIO#");  // merged A2:B2
  EXPECT_EQ(book.Formula({2, 2}), "");
  EXPECT_EQ(book.Formula({2, 3}), "=SUM(C1,1)");
  EXPECT_EQ(book.Formula({40, 40}), "");
  EXPECT_EQ(book.CheckBoxCount(), 0);
}

TEST_F(XlsxWorkbookTest, TypedValuesAndUntouchedPartsSurviveSaving) {
  Workbook book = Workbook::FromFile(Template("form.xlsx"));
  book.SetValue({1, 1}, "Полис № 7");
  book.SetValue({1, 3}, "12,5");
  book.SetValue({2, 3}, "=C1*2");
  book.SetValue({3, 2}, "13.12.2026");
  book.SetValue({4, 1}, "");
  book.SetValue({12, 30}, " с пробелами ");
  book.Save(Out("filled.xlsx"));

  Workbook again = Workbook::FromFile(Out("filled.xlsx"));
  EXPECT_EQ(again.Formula({1, 1}), "Полис № 7");  // inline string now
  EXPECT_EQ(again.Formula({1, 3}), "12.5");
  EXPECT_EQ(again.Formula({2, 3}), "=C1*2");
  EXPECT_EQ(again.Formula({3, 2}), "46369");  // a date serial with a date format
  EXPECT_EQ(again.Formula({4, 1}), "");
  EXPECT_EQ(again.Formula({12, 30}), " с пробелами ");
  EXPECT_EQ(again.UsedRangeAddress(), "$A$1:$AD$12");

  Package before = Package::FromFile(Template("form.xlsx"));
  Package after = Package::FromFile(Out("filled.xlsx"));
  for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet2.xml", "docProps/core.xml", "[Content_Types].xml"})
    EXPECT_EQ(before.Read(part), after.Read(part)) << part;
  EXPECT_NE(after.Read("xl/workbook.xml")->find("fullCalcOnLoad=\"1\""), std::string::npos);
  EXPECT_NE(after.Read("xl/worksheets/sheet1.xml")->find("<mergeCell ref=\"A2:B2\"/>"), std::string::npos);
}

// Only values are written: the template's formulas that read them show new
// results, not the ones stored with the template (C2 is =SUM(C1,1), stored 43).
TEST_F(XlsxWorkbookTest, FormulasReadingWrittenValuesAreRecalculated) {
  Workbook book = Workbook::FromFile(Template("form.xlsx"));
  book.SetValue({1, 3}, "100");
  book.Save(Out("values.xlsx"));
  EXPECT_EQ(LibreOfficeCells(Out("values.xlsx"), Out("values")).At(2, 3), "101");
  // A check box's linked cell is a value a formula may read too.
  Workbook boxes = Workbook::FromFile(Template("form_checkbox.xlsx"));
  boxes.SetCheckBoxValue(1, true);
  boxes.Save(Out("box.xlsx"));
  EXPECT_NE(Package::FromFile(Out("box.xlsx")).Read("xl/workbook.xml")->find("fullCalcOnLoad=\"1\""), std::string::npos);
}

// Cells formatted as Text keep what is typed as text: the built-in format 49
// (C1's own style) and a workbook's own "@" format (columns E:F, so a new cell
// there takes it); a General cell beside types it.
TEST_F(XlsxWorkbookTest, TextCellsKeepTypedValuesAsText) {
  Package package = Package::FromFile(Template("form.xlsx"));
  std::string styles = *package.Read("xl/styles.xml");
  styles = rtl::ReplaceAll(styles, "<numFmts count=\"1\">", "<numFmts count=\"2\"><numFmt numFmtId=\"165\" formatCode=\"@\"/>");
  styles = rtl::ReplaceAll(styles, "</cellXfs>", "<xf numFmtId=\"49\" applyNumberFormat=\"true\"/><xf numFmtId=\"165\"/></cellXfs>");
  package.Replace("xl/styles.xml", styles);
  std::string sheet = *package.Read("xl/worksheets/sheet1.xml");
  sheet = rtl::ReplaceAll(sheet, "<c r=\"C1\" s=\"0\"", "<c r=\"C1\" s=\"2\"");
  sheet = rtl::ReplaceAll(sheet, "<sheetData>", "<cols><col min=\"5\" max=\"6\" width=\"30\" style=\"3\" customWidth=\"true\"/></cols><sheetData>");
  package.Replace("xl/worksheets/sheet1.xml", sheet);
  package.Save(Out("text.xlsx"));

  struct Case {
    CellRef cell;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {{1, 3}, "00123", "00123"},
      {{3, 5}, "12345678901234567890", "12345678901234567890"},
      {{4, 6}, "13.12.2026", "13.12.2026"},
      {{3, 4}, "00123", "123"},  // General
  };
  Workbook book = Workbook::FromFile(Out("text.xlsx"));
  for (const Case& c : cases) book.SetValue(c.cell, c.typed);
  book.Save(Out("filled.xlsx"));
  Workbook again = Workbook::FromFile(Out("filled.xlsx"));
  const LibreOfficeCells shown(Out("filled.xlsx"), Out("csv"));
  for (const Case& c : cases) {
    EXPECT_EQ(again.Formula(c.cell), c.kept) << c.typed;
    EXPECT_EQ(shown.At(c.cell.row, c.cell.column), c.kept) << c.typed;
  }
}

// Control characters cannot stand in XML: written as OOXML escapes they keep
// the sheet readable (as character references LibreOffice reads it as empty),
// and a text that looks like an escape stays itself. Both read back as written.
TEST_F(XlsxWorkbookTest, ControlCharactersAndEscapeLookalikesRoundTrip) {
  struct Case {
    CellRef cell;
    std::string typed;
    const char* shown;  // part of what LibreOffice shows
  };
  const Case cases[] = {
      {{1, 1}, "строка\x0Bвторая\x01", "вторая"},
      {{3, 2}, "код _x0041_ и _x005F_ буквально", "код _x0041_ и _x005F_ буквально"},
      {{3, 3}, "=\"a\x02b\"&\"_x0042_\"", "_x0042_"},
      {{3, 4}, "\tотступ\r\n", "отступ"},
  };
  Workbook book = Workbook::FromFile(Template("form.xlsx"));
  for (const Case& c : cases) book.SetValue(c.cell, c.typed);
  book.Save(Out("controls.xlsx"));
  const std::string sheet = *Package::FromFile(Out("controls.xlsx")).Read("xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet.find("&#"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("строка_x000B_вторая_x0001_"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("код _x005F_x0041_ и _x005F_x005F_ буквально"), std::string::npos) << sheet;
  Workbook again = Workbook::FromFile(Out("controls.xlsx"));
  const LibreOfficeCells shown(Out("controls.xlsx"), Out("csv"));
  for (const Case& c : cases) {
    EXPECT_EQ(again.Formula(c.cell), c.typed);
    EXPECT_NE(shown.At(c.cell.row, c.cell.column).find(c.shown), std::string::npos)
        << c.shown << " in '" << shown.At(c.cell.row, c.cell.column) << "'";
  }
  EXPECT_EQ(shown.At(2, 1), "##POLIS#FIO#");  // the rest of the sheet is there too
}

TEST_F(XlsxWorkbookTest, CheckBoxesKeepTheirThreePlacesConsistent) {
  Workbook book = Workbook::FromFile(Template("form_checkbox.xlsx"));
  ASSERT_EQ(book.CheckBoxCount(), 2);
  EXPECT_EQ(book.CheckBoxName(1), "##POLIS#FLAG#");
  EXPECT_EQ(book.CheckBoxName(2), "##POLIS#OTHER#");
  EXPECT_THROW(book.CheckBoxName(3), std::out_of_range);
  book.SetCheckBoxValue(1, true);
  book.Save(Out("on.xlsx"));
  {
    Workbook on = Workbook::FromFile(Out("on.xlsx"));
    EXPECT_EQ(on.CheckBoxValue(1), true);
    EXPECT_EQ(on.CheckBoxValue(2), false);
    EXPECT_EQ(on.Formula({1, 4}), "TRUE");  // the linked cell
    Package package = Package::FromFile(Out("on.xlsx"));
    const std::string vml = *package.Read("xl/drawings/vmlDrawing1.vml");
    EXPECT_EQ(vml.find("<x:Checked>1</x:Checked>"), vml.rfind("<x:Checked>1</x:Checked>"));
    EXPECT_LT(vml.find("<x:Checked>"), vml.find("_x0000_s1026"));
    on.SetCheckBoxValue(1, false);
    on.Save(Out("off.xlsx"));
  }
  Workbook off = Workbook::FromFile(Out("off.xlsx"));
  EXPECT_EQ(off.CheckBoxValue(1), false);
  EXPECT_EQ(off.Formula({1, 4}), "FALSE");
  EXPECT_EQ(Package::FromFile(Out("off.xlsx")).Read("xl/drawings/vmlDrawing1.vml")->find("x:Checked"), std::string::npos);
}

TEST(XlsxVmlDrawing, ShapesFoundEditedAndAdopted) {
  const std::string text =
      "<xml><v:shape id=\"_x0000_s1025\" type=\"#t\"><x:ClientData ObjectType=\"Checkbox\">"
      "<x:Checked>1</x:Checked>\n</x:ClientData></v:shape><v:shape broken>"
      "<v:shape\n id=\"shape_0\" ID=\"##P#F&amp;G#\"><v:textbox><div>Один</div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"></x:ClientData></v:shape>"
      "<v:shape id=\"shape_0\" ID=\"##P#F&amp;G#\"><v:textbox><div><font>Два</font></div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"></x:ClientData></v:shape></xml>";
  print::xlsx::VmlDrawing vml(text);
  EXPECT_EQ(vml.Text(), text);  // untouched, byte for byte
  EXPECT_TRUE(vml.Has("1025"));
  EXPECT_FALSE(vml.Has("1026"));
  EXPECT_TRUE(vml.SetChecked("1025", false));
  EXPECT_FALSE(vml.SetChecked("1026", true));
  EXPECT_EQ(vml.Text().find("x:Checked"), std::string::npos);
  // LibreOffice's shapes of one name, taken in order; each keeps one id.
  EXPECT_TRUE(vml.Adopt("##P#F&G#", "1027"));
  EXPECT_TRUE(vml.Adopt("##P#F&G#", "1028"));
  EXPECT_FALSE(vml.Adopt("##P#F&G#", "1029"));
  EXPECT_TRUE(vml.SetChecked("1028", true));
  const std::string mended = vml.Text();
  EXPECT_NE(mended.find("<v:shape\n id=\"_x0000_s1027\" ID="), std::string::npos) << mended;
  EXPECT_NE(mended.find("<div><font>Один</font></div>"), std::string::npos) << mended;
  EXPECT_NE(mended.find("<div><font>Два</font></div>"), std::string::npos) << mended;  // not wrapped twice
  EXPECT_EQ(mended.find("shape_0"), std::string::npos) << mended;
  EXPECT_EQ(mended.find("<x:Checked>"), mended.rfind("<x:Checked>"));
  EXPECT_GT(mended.find("<x:Checked>"), mended.find("_x0000_s1028"));
}

// LibreOffice keeps an .xls's check boxes and writes them to .xlsx, but names
// each control after its label there (the name stays in the drawing) and gives
// their VML shapes ids it cannot read back itself.
TEST_F(XlsxWorkbookTest, CheckBoxesOfAnXlsLibreOfficeSavedSurviveConversionAndFilling) {
  const std::string xls = Out("form_checkbox.xls");
  fs::copy_file(Template("form_checkbox.xls"), xls);
  // The .xls itself holds both boxes with their names.
  const auto inXls = CheckBoxesLibreOfficeSees(xls, Out("xls"));
  EXPECT_EQ(inXls, (std::map<std::string, bool>{{"Флаг", true}, {"Другое", false}}));

  fs::create_directories(Out("xlsx"));
  Workbook book = Workbook::FromFile(print::ConvertWithLibreOffice(xls, "xlsx", Out("xlsx")));
  EXPECT_EQ(book.Formula({1, 2}), "=\"Имя: ##POLIS#FIO#\"&\"!\"");
  EXPECT_EQ(book.Formula({2, 3}), "=SUM(C1,1)");
  ASSERT_EQ(book.CheckBoxCount(), 2);
  EXPECT_EQ(book.CheckBoxName(1), "##POLIS#FLAG#");
  EXPECT_EQ(book.CheckBoxName(2), "##POLIS#OTHER#");
  EXPECT_EQ(book.CheckBoxValue(1), true);
  EXPECT_EQ(book.CheckBoxValue(2), false);
  book.SetCheckBoxValue(1, false);
  book.SetCheckBoxValue(2, true);
  book.Save(Out("filled.xlsx"));

  Workbook filled = Workbook::FromFile(Out("filled.xlsx"));
  EXPECT_EQ(filled.CheckBoxValue(1), false);
  EXPECT_EQ(filled.CheckBoxValue(2), true);
  EXPECT_EQ(filled.Formula({1, 5}), "FALSE");  // linked as "Полис!$E$1"
  // LibreOffice shows the boxes of the filled copy (so its PDF has them), in their new states.
  EXPECT_EQ(CheckBoxesLibreOfficeSees(Out("filled.xlsx"), Out("filled")),
            (std::map<std::string, bool>{{"Флаг", false}, {"Другое", true}}));
}

TEST_F(XlsxWorkbookTest, BadFilesGiveAClearErrorQuickly) {
  {
    std::ofstream(Out("text.xlsx")) << "not a workbook";
  }
  EXPECT_THROW(Workbook::FromFile(Out("text.xlsx")), std::runtime_error);
  std::ifstream in(Template("form.xlsx"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_THROW(Workbook(bytes.str().substr(0, bytes.str().size() / 2)), std::runtime_error);  // cut short
  // A bomb: a sheet that unpacks to far more than any form.
  Package bomb = Package::FromFile(Template("form.xlsx"));
  bomb.Replace("xl/worksheets/sheet1.xml", std::string(print::xlsx::kMaxPartBytes + 1024, ' '));
  bomb.Save(Out("bomb.xlsx"));
  EXPECT_LT(std::filesystem::file_size(Out("bomb.xlsx")), 1u << 20);
  try {
    Workbook::FromFile(Out("bomb.xlsx"));
    ADD_FAILURE() << "the bomb was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
  }
  Package broken = Package::FromFile(Template("form.xlsx"));
  broken.Replace("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData></worksheet>");
  broken.Save(Out("rows.xlsx"));
  EXPECT_THROW(Workbook::FromFile(Out("rows.xlsx")), std::runtime_error);
}

// The saved workbook is written beside the target under a name of its own:
// a link planted under the name a writer might use is not written through.
TEST_F(XlsxWorkbookTest, SavingDoesNotWriteThroughAPlantedLink) {
  std::ofstream(Out("victim")) << "precious";
  fs::create_symlink(Out("victim"), Out("filled.xlsx.part"));
  Workbook book = Workbook::FromFile(Template("form.xlsx"));
  book.Save(Out("filled.xlsx"));
  EXPECT_EQ(Package::FromFile(Out("filled.xlsx")).Read("xl/workbook.xml").has_value(), true);
  std::ifstream victim(Out("victim"));
  std::string text;
  std::getline(victim, text);
  EXPECT_EQ(text, "precious");
  for (const auto& entry : fs::directory_iterator(appDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("filled.xlsx.", 0) != 0 ||
                  entry.path().filename() == "filled.xlsx.part",
              true)
        << entry.path();
}

// The form's package with its first sheet (or another part) replaced.
std::string WithPart(const std::string& part, const std::string& content, const std::string& out) {
  Package package = Package::FromFile(Template("form.xlsx"));
  package.Replace(part, content);
  package.Save(out);
  return out;
}

std::string Sheet(const std::string& rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// A few kilobytes of zip that unpack to millions of empty elements: refused
// with the limit named before the tree is built or the cells indexed.
TEST_F(XlsxWorkbookTest, PartsOfMillionsOfEmptyElementsAreRefused) {
  using print::xlsx::kMaxPartElements;
  using print::xlsx::kMaxSheetCells;
  struct Case {
    const char* name;
    std::string part, content, limit;
  };
  const std::size_t rowsOfFullWidth = kMaxSheetCells / print::xlsx::kMaxColumn + 1;
  const Case cases[] = {
      {"one row of empty cells", "xl/worksheets/sheet1.xml", Sheet("<row>" + Repeat("<c/>", kMaxPartElements) + "</row>"),
       "xl/worksheets/sheet1.xml has more than the limit of 4194304 elements"},
      {"empty shared strings", "xl/sharedStrings.xml",
       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           Repeat("<si/>", kMaxPartElements + 1) + "</sst>",
       "xl/sharedStrings.xml has more than the limit of 4194304 elements"},
      {"rows of the full width", "xl/worksheets/sheet1.xml",
       Sheet(Repeat("<row>" + Repeat("<c/>", print::xlsx::kMaxColumn) + "</row>", rowsOfFullWidth)),
       "the worksheet has more than the limit of 1048576 cells"},
  };
  for (const auto& c : cases) {
    const std::string path = WithPart(c.part, c.content, Out("hostile.xlsx"));
    EXPECT_LT(fs::file_size(path), 1u << 20) << c.name;
    try {
      Workbook::FromFile(path);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.limit), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // a sheet just inside both limits still opens
  Workbook wide(Package::FromFile(WithPart("xl/worksheets/sheet1.xml",
                                           Sheet(Repeat("<row>" + Repeat("<c/>", print::xlsx::kMaxColumn) + "</row>", 63) +
                                                 "<row><c><v>7</v></c></row>"),
                                           Out("wide.xlsx"))));
  EXPECT_EQ(wide.Formula({64, 1}), "7");
}

// Cells that carry shared formulas: writing into one member gives every
// member of its group (and no other cell) a formula of its own; groups of
// one cell each, the shape that made filling quadratic, stay independent.
TEST_F(XlsxWorkbookTest, WritingIntoASharedFormulaUnsharesOnlyItsGroup) {
  const std::string sheet = Sheet(
      "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f><v>0</v></c>"
      "<c r=\"C1\"><f t=\"shared\" ref=\"C1\" si=\"1\">D1+1</f></c></row>"
      "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>0</v></c>"
      "<c r=\"C2\"><f t=\"shared\" ref=\"C2\" si=\"2\">D2+2</f></c></row>"
      "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c>"
      "<c r=\"C3\"><f t=\"shared\" ref=\"C3\" si=\"3\">D3+3</f></c></row>");
  Workbook book(Package::FromFile(WithPart("xl/worksheets/sheet1.xml", sheet, Out("shared.xlsx"))));
  book.SetValue({2, 1}, "5");
  book.SetValue({2, 3}, "6");
  book.Save(Out("filled.xlsx"));
  const std::string saved = *Package::FromFile(Out("filled.xlsx")).Read("xl/worksheets/sheet1.xml");
  EXPECT_NE(saved.find("<f>B1*2</f>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<f>B3*2</f>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("si=\"1\">D1+1</f>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("si=\"3\">D3+3</f>"), std::string::npos) << saved;
  Workbook again = Workbook::FromFile(Out("filled.xlsx"));
  const std::pair<CellRef, const char*> expected[] = {{{1, 1}, "=B1*2"}, {{2, 1}, "5"},      {{3, 1}, "=B3*2"},
                                                      {{1, 3}, "=D1+1"}, {{2, 3}, "6"},      {{3, 3}, "=D3+3"}};
  for (const auto& [cell, formula] : expected) EXPECT_EQ(again.Formula(cell), formula) << CellName(cell);
}

// Each conversion has a profile of its own, named for its process, and removes it.
// Without the shared LibreOffice each conversion has a profile of its own,
// named for its process, and removes it.
TEST_F(XlsxWorkbookTest, ConcurrentConversionsOfTwoProcessesUseOwnProfilesAndLeaveNone) {
  ScopedEnv oneShot("VESK_OFFICE_INSTANCE", "none");
  const std::string wrapper = Out("soffice.sh");
  std::ofstream(wrapper) << "#!/bin/sh\necho \"$1\" >> '" << Out("profiles.txt") << "'\nexec soffice \"$@\"\n";
  fs::permissions(wrapper, fs::perms::owner_all);
  ScopedEnv soffice("VESK_SOFFICE", wrapper);
  const auto results = RunAtOnce(2, [&](int index) {
    const std::string folder = Out("out" + std::to_string(index));
    fs::create_directories(folder);
    const std::string csv = print::ConvertWithLibreOffice(Template("form.xlsx"), "csv", folder);
    std::ifstream in(csv);
    std::string firstLine;
    std::getline(in, firstLine);
    return std::to_string(::getpid()) + " " + firstLine;
  });
  std::set<std::string> profiles;
  {
    std::ifstream in(Out("profiles.txt"));
    for (std::string line; std::getline(in, line);) profiles.insert(line);
  }
  ASSERT_EQ(profiles.size(), 2u) << "each conversion its own profile";
  for (const auto& result : results) {
    ASSERT_EQ(result.exitCode, 0) << result.text;
    EXPECT_NE(result.text.find("##POLIS#NOMER#"), std::string::npos) << result.text;
    const std::string pid = result.text.substr(0, result.text.find(' '));
    int named = 0;
    for (const std::string& profile : profiles) named += profile.find("/vesk-lo-" + pid + "-") != std::string::npos;
    EXPECT_EQ(named, 1) << pid;
  }
  for (const std::string& profile : profiles) {
    const std::string path = profile.substr(profile.find("file://") + 7);
    EXPECT_FALSE(fs::exists(path)) << path << " is left behind";
  }
  // A failed conversion removes its profile too.
  fs::remove(Out("profiles.txt"));
  EXPECT_THROW(print::ConvertWithLibreOffice(Out("missing.xlsx"), "csv", appDir().string()), std::runtime_error);
  std::ifstream in(Out("profiles.txt"));
  std::string failed;
  ASSERT_TRUE(std::getline(in, failed));
  EXPECT_FALSE(fs::exists(failed.substr(failed.find("file://") + 7)));

  // One that overruns its time is ended with what it started, and its profile goes.
  const std::string hanging = Out("hanging.sh");
  std::ofstream(hanging) << "#!/bin/sh\necho \"$1\" > '" << Out("hung.txt") << "'\nsleep 60 &\necho $! > '"
                         << Out("sleeper.pid") << "'\nwait\n";
  fs::permissions(hanging, fs::perms::owner_all);
  ScopedEnv hang("VESK_SOFFICE", hanging);
  ScopedEnv limit("VESK_SOFFICE_TIMEOUT_S", "1");
  EXPECT_THROW(print::ConvertWithLibreOffice(Template("form.xlsx"), "csv", appDir().string()), std::runtime_error);
  std::string hung, sleeper;
  std::getline(std::ifstream(Out("hung.txt")), hung);
  std::getline(std::ifstream(Out("sleeper.pid")), sleeper);
  EXPECT_FALSE(fs::exists(hung.substr(hung.find("file://") + 7)));
  ASSERT_FALSE(sleeper.empty());
  bool ended = false;  // gone, or a zombie nobody reaped yet
  for (int i = 0; i < 100 && !ended; ++i, ::usleep(20000)) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + sleeper + "/stat"), stat);
    const auto state = stat.find(") ");
    ended = stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
  }
  EXPECT_TRUE(ended) << "the program's child " << sleeper << " still runs";
}

TEST(ExcelMarkers, ReplacementRules) {
  std::vector<std::string> notes, failures;
  auto run = [&](const std::string& text, bool formula, std::map<std::string, std::string> values) {
    return print::ReplaceMarkers(
        text, formula, [&](const std::string& m) { return values.at(m); },
        [&](const std::string& n) { notes.push_back(n); }, [&](const std::string& f) { failures.push_back(f); });
  };
  EXPECT_EQ(run("Полис №##P#N# от ##P#D#", false, {{"##P#N#", "15"}, {"##P#D#", "01.02.2026"}}),
            "Полис №15 от 01.02.2026");
  EXPECT_EQ(run("=\"##P#F#\"", true, {{"##P#F#", "ООО \"Ромашка\""}}), "=\"ООО \"\"Ромашка\"\"\"");
  EXPECT_EQ(run("##P#A#", false, {{"##P#A#", "##P#B#"}, {"##P#B#", "b"}}), "b");  // markers in values too
  EXPECT_EQ(run("##P#A#+##P#B#", false, {{"##P#A#", "x##P#A#"}, {"##P#B#", "b"}}), "x##P#A#+b");
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(run("ok ##P#A# and ##broken#", false, {{"##P#A#", "a"}}), "ok a and ##broken#");
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(run("##P#A#", false, {{"##P#A#", "##P#B#"}, {"##P#B#", "##P#A#"}}), "##P#A#");  // a cycle ends
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_EQ(print::FindMarkers("a ##T#C# b ##T#NEXT_ROW#").size(), 2u);
}

}  // namespace
}  // namespace vesk::test
