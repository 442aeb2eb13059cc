// `vesk excel fill` and `vesk excel markers` through the real binary on a
// template LibreOffice made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "print/xlsx/workbook.h"
#include "support/app_dir_fixture.h"
#include "support/cli_runner.h"

namespace vesk::test {
namespace {

// Runs the binary in this test's application folder; Ok stops the helper on a non-zero exit.
class CliExcelTest : public AppDirTest {
 protected:
  CliRun Vesk(const std::string& args) { return RunVesk(appDir(), args); }
  void Ok(const std::string& args) {
    const CliRun run = Vesk(args);
    ASSERT_EQ(run.exit, 0) << args << "\n" << run.out;
  }
};

TEST_F(CliExcelTest, FillAndMarkers) {
  const std::string form = std::string(std::getenv("VESK_TEST_DATA")) + "/excel/form_checkbox.xlsx";
  Ok("init");
  // Metadata version 'v1' (id 5, product 3) and module 10 that points at it, so module 10 has
  // metadata to register into.
  Ok("sql \"insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (5,'v1',3,0)\"");
  Ok("sql \"insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data) values (10,3,'v1')\"");
  Ok("sql \"create table polis (id integer, calc_id integer, fio varchar(40), flag varchar(5))\"");
  Ok("sql \"insert into polis values (1, 7, 'Петров', '1')\"");
  Ok("sql \"insert into _vesk_calcs_ (id, id_module, deleted) values (7, 10, 0)\"");
  // calc_id is the column that ties polis rows to a calculation, here row 1 to calculation 7.
  Ok("--module 10 meta register polis --calc-id-column calc_id");
  // The upper-case meta names are the ones the form's markers use, such as ##POLIS#FIO#.
  Ok("sql \"update _vesk_meta_data_tables_ set meta_table_name='POLIS'\"");
  Ok("sql \"update _vesk_meta_data_columns_ set meta_column_name=upper(column_name)\"");
  const CliRun put = Vesk("file put '" + form + "'");
  ASSERT_EQ(put.exit, 0) << put.out;
  // file put prints the new stored file id on its first line; fill takes that id.
  const std::string id = put.out.substr(0, put.out.find('\n'));

  const CliRun fill = Vesk("--module 10 excel fill " + id + " 7 --out filled.xlsx");
  ASSERT_EQ(fill.exit, 0) << fill.out;
  print::xlsx::Workbook filled = print::xlsx::Workbook::FromFile((appDir() / "filled.xlsx").string());
  // Cell {2, 1} is row 2, column 1, the A2 the marker listing below reports for ##POLIS#FIO#.
  EXPECT_EQ(filled.Formula({2, 1}), "Петров");
  EXPECT_EQ(filled.CheckBoxValue(1), true);

  // Each CSV row is the cell or check box, the marker, its table, its column and the value for
  // calculation 7.
  const CliRun markers = Vesk("--module 10 --format csv excel markers '" + form + "' --calc 7");
  ASSERT_EQ(markers.exit, 0) << markers.out;
  EXPECT_NE(markers.out.find("check box 1,##POLIS#FLAG#,POLIS,FLAG,1"), std::string::npos) << markers.out;
  EXPECT_NE(markers.out.find("A2,##POLIS#FIO#,POLIS,FIO,Петров"), std::string::npos) << markers.out;
  // The ##T#NEXT_ROW# line is matched without a value field.
  EXPECT_NE(markers.out.find("A5,##T#NEXT_ROW#,T,NEXT_ROW"), std::string::npos) << markers.out;

  // A calculation that does not exist is named, and no form of empty markers is written.
  const CliRun noCalc = Vesk("--module 10 excel fill " + id + " 8 --out empty.xlsx");
  EXPECT_EQ(noCalc.exit, 3);
  EXPECT_EQ(noCalc.out, "vesk: calculation 8 does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(appDir() / "empty.xlsx"));
  // A stored file id that does not exist is also status 3.
  const CliRun missing = Vesk("--module 10 excel fill 999 7");
  EXPECT_EQ(missing.exit, 3);
  EXPECT_NE(missing.out.find("vesk: stored file 999 does not exist"), std::string::npos) << missing.out;
  // Content out at XFD1048576: both commands refuse the sheet at once instead of scanning it for hours.
  {
    // {1048576, 16384} is the sheet's last cell, XFD1048576; the block closes the workbook once it
    // is saved.
    print::xlsx::Workbook far = print::xlsx::Workbook::FromFile(form);
    far.SetValue({1048576, 16384}, "край");
    far.Save((appDir() / "far.xlsx").string());
  }
  const CliRun farPut = Vesk("file put far.xlsx");
  ASSERT_EQ(farPut.exit, 0) << farPut.out;
  // One command fills from the stored copy and one lists markers from the file itself, so both
  // read paths meet the huge range.
  for (const std::string& command :
       {"--module 10 excel fill " + farPut.out.substr(0, farPut.out.find('\n')) + " 7", std::string("excel markers far.xlsx")}) {
    const CliRun far = Vesk(command);
    // Both give status 1 and name the whole-sheet range as too large.
    EXPECT_EQ(far.exit, 1) << command << "\n" << far.out;
    EXPECT_NE(far.out.find("$A$1:$XFD$1048576 слишком велика"), std::string::npos) << command << "\n" << far.out;
  }
  // After the two refusals, a plain query still exits 0.
  Ok("sql \"select 1\"");
  // A .fods file is refused as not being an .xlsx package; only a non-zero status is required.
  const CliRun bad = Vesk("excel markers '" + std::string(std::getenv("VESK_TEST_DATA")) + "/excel/form.fods'");
  EXPECT_NE(bad.exit, 0);
  EXPECT_NE(bad.out.find("not an .xlsx package"), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace vesk::test
