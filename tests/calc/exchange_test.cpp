#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/wide_row_split.h"
#include "calc/xml_handoff.h"
#include "calc_fixture.h"
#include "db/cursor/query.h"
#include "rtl/date_time.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

using Names = std::vector<std::string>;

Names ChildNames(const pugi::xml_node& row) {
  Names names;
  for (const pugi::xml_node& child : row.children()) names.push_back(child.name());
  return names;
}

class ExchangeTest : public CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    Exec("create table polis (id integer, name varchar(50), summa float, born datetime, note text, flag bit)");
    Exec("insert into polis (id,name,summa,born,note,flag) values (1,'Пётр Иванов',1234.5," +
         Date("03.02.2016") + ",NULL,1)");
  }
  std::string Date(const char* text) {
    int err = 0;
    return api_->Internal_Convert_Date_To_SQL(err, text, false);
  }
  TADOQuery* Cursor(const std::string& sql, bool readOnly = true) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, sql, readOnly ? 1 : 0, 1);
    EXPECT_API_OK(*api_, err);
    return q;
  }
};

TEST_F(ExchangeTest, SaveWritesTheFieldsTheFilterTakes) {
  TADOQuery* q = Cursor("select * from polis");
  struct Case {
    const char* filter;
    Names want;
  };
  const Case cases[] = {
      {"", {"id", "name", "summa", "born", "note", "flag"}},
      {"EXCLUDE#ID#", {"name", "summa", "born", "note", "flag"}},
      {"#id#NAME#", {"id", "name"}},
      {"#Name#exclude#", {"id", "summa", "born", "note", "flag"}},
      {"id", {}},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node row = doc.append_child("row");
    int err = -1;
    api_->XML_Save_Query_Row(err, row, q, c.filter);
    EXPECT_EQ(err, 0) << c.filter;
    EXPECT_EQ(ChildNames(row), c.want) << c.filter;
  }
  pugi::xml_document doc;
  pugi::xml_node row = doc.append_child("row");
  int err = -1;
  api_->XML_Save_Query_Row(err, row, q, "");
  EXPECT_STREQ(row.child_value("name"), "Пётр Иванов");
  EXPECT_STREQ(row.child_value("summa"), "1234,5") << "the workstation's decimal separator";
  EXPECT_STREQ(row.child_value("born"), "03.02.2016");
  EXPECT_STREQ(row.child_value("note"), "");
  api_->XML_Save_Query_Row(err, pugi::xml_node(), q, "");
  EXPECT_EQ(err, 255);
  api_->dbCloseCursor(err, q);
}

TEST_F(ExchangeTest, LoadConvertsByTheFieldsTypes) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<row><id>1</id><name>Мария Д'Арк</name><summa>12.5</summa><born>01-02-2016</born><note></note>"
      "<flag>False</flag></row>"));
  TADOQuery* q = Cursor("select * from polis where id=1", false);
  int err = -1;
  api_->XML_Load_Query_Row(err, doc.child("row"), q, "EXCLUDE#ID#");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(TextValue("select name from polis"), "Мария Д'Арк");
  EXPECT_DOUBLE_EQ(api_->dbGetFloatFromQuery(err, "select summa from polis", 0), 12.5);
  EXPECT_EQ(rtl::DateToStr(api_->dbGetDateTimeFromQuery(err, "select born from polis", 0)), "01.02.2016");
  EXPECT_EQ(IntValue("select count(*) from polis where note is null"), 1);
  EXPECT_EQ(IntValue("select count(*) from polis where flag=0"), 1);

  // The decimal comma too; a field without a child stays; a bad value is logged and skipped.
  ASSERT_TRUE(doc.load_string("<row><summa>12,75</summa><born>не дата</born><note>Заметка</note></row>"));
  api_->XML_Load_Query_Row(err, doc.child("row"), q, "");
  EXPECT_API_OK(*api_, err);
  EXPECT_DOUBLE_EQ(api_->dbGetFloatFromQuery(err, "select summa from polis", 0), 12.75);
  EXPECT_EQ(rtl::DateToStr(api_->dbGetDateTimeFromQuery(err, "select born from polis", 0)), "01.02.2016");
  EXPECT_EQ(TextValue("select name from polis"), "Мария Д'Арк");
  EXPECT_EQ(TextValue("select note from polis"), "Заметка");
  api_->dbCloseCursor(err, q);

  // A round trip keeps every value.
  Exec("insert into polis (id,name,summa,born,note,flag) values (2,'',0,NULL,NULL,0)");
  TADOQuery* from = Cursor("select * from polis where id=1");
  TADOQuery* to = Cursor("select * from polis where id=2", false);
  pugi::xml_document trip;
  pugi::xml_node row = trip.append_child("row");
  api_->XML_Save_Query_Row(err, row, from, "");
  api_->XML_Load_Query_Row(err, row, to, "EXCLUDE#id#");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(IntValue("select count(*) from polis a, polis b where a.id=1 and b.id=2 and a.name=b.name and "
                     "a.summa=b.summa and a.born=b.born and a.note=b.note and a.flag=b.flag"),
            1);
  api_->dbCloseCursor(err, from);
  api_->dbCloseCursor(err, to);
}

// True when a strict XML 1.0 parser (expat) reads the file.
bool WellFormed(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Column names that are no XML names and texts XML cannot carry: escaped so
// that the document is well-formed, read back as they were; valid names and
// plain texts keep their layout.
TEST_F(ExchangeTest, NamesAndTextsXmlCannotCarryAreEscapedAndReadBack) {
  struct Column {
    const char* name;
    const char* element;
    std::string value;
    const char* text;  // as written, when it shows the layout
  };
  const Column columns[] = {
      {"plain", "plain", "tab\tline\nend", "tab\tline\nend"},
      {"Сумма", "Сумма", "Пётр_x и _x12_", "Пётр_x и _x12_"},
      {"a b", "a_x0020_b", "ctl\x01\x0B\x1F!", "ctl_x0001__x000B__x001F_!"},
      {"1x", "_x0031_x", "_x0001_ and _x005F_ as typed", "_x005F_x0001_ and _x005F_x005F_ as typed"},
      {"c&d", "c_x0026_d", "bad \xFF\xC0 bytes", "bad _xDCFF__xDCC0_ bytes"},
      {"x:y", "x_x003A_y", "_x0041_ stays", "_x0041_ stays"},
      {"_x0041_", "_x005F_x0041_", "<&>\"'", nullptr},
  };
  std::string create = "create table odd (id integer";
  for (const Column& c : columns) create += std::string(", [") + c.name + "] text";
  Exec(create + ")");
  Exec("insert into odd (id) values (1)");
  Exec("insert into odd (id) values (2)");
  {
    TADOQuery* q = Cursor("select * from odd where id=1", false);
    q->Edit();
    for (std::size_t i = 0; i < std::size(columns); ++i) q->Fields(static_cast<int>(i) + 1).SetAsString(columns[i].value);
    q->Post();
    int err = 0;
    api_->dbCloseCursor(err, q);
  }

  TADOQuery* from = Cursor("select * from odd where id=1");
  pugi::xml_document doc;
  pugi::xml_node row = doc.append_child("row");
  int err = -1;
  api_->XML_Save_Query_Row(err, row, from, "EXCLUDE#ID#");
  EXPECT_API_OK(*api_, err);
  const std::string path = (appDir() / "odd.xml").string();
  ASSERT_TRUE(doc.save_file(path.c_str(), "  ", pugi::format_default | pugi::format_no_declaration));
  EXPECT_TRUE(WellFormed(path));
  Names elements;
  for (const Column& c : columns) {
    elements.push_back(c.element);
    if (c.text != nullptr) {
      EXPECT_EQ(std::string(row.child_value(c.element)), c.text) << c.name;
    }
  }
  EXPECT_EQ(ChildNames(row), elements);

  pugi::xml_document read;
  ASSERT_TRUE(read.load_file(path.c_str()));
  TADOQuery* to = Cursor("select * from odd where id=2", false);
  api_->XML_Load_Query_Row(err, read.child("row"), to, "EXCLUDE#ID#");
  EXPECT_API_OK(*api_, err);
  api_->dbCloseCursor(err, to);
  TADOQuery* back = Cursor("select * from odd where id=2");
  for (std::size_t i = 0; i < std::size(columns); ++i)
    EXPECT_EQ(back->Fields(static_cast<int>(i) + 1).AsString(), columns[i].value) << columns[i].name;
  api_->dbCloseCursor(err, back);

  // A row as the Windows workstations write it: a valid name with an
  // escape-like text in it stands as it is, and so do texts.
  ASSERT_TRUE(read.load_string("<row><_x0041_>raw name</_x0041_><plain>_x0041_ _x00e9_</plain></row>"));
  to = Cursor("select * from odd where id=2", false);
  api_->XML_Load_Query_Row(err, read.child("row"), to, "EXCLUDE#ID#");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(TextValue("select [_x0041_] from odd where id=2"), "raw name");
  EXPECT_EQ(TextValue("select plain from odd where id=2"), "_x0041_ _x00e9_");
  api_->dbCloseCursor(err, from);
  api_->dbCloseCursor(err, to);
}

TEST_F(ExchangeTest, WideRowsLoadThroughSubCursors) {
  Names fields{"id"};
  for (int i = 2; i <= 80; ++i) fields.push_back("c" + std::to_string(i));
  const auto statements = calc::WideRowStatements("select *  from  wide where id=1", fields);
  ASSERT_EQ(statements.size(), 3u);
  auto expected = [&](int first, int last) {
    std::string s = "select id, ";
    for (int i = first; i <= last; ++i) s += "[c" + std::to_string(i) + "]" + (i < last ? ", " : "");
    return s + " from wide where id=1";
  };
  EXPECT_EQ(statements[0], expected(2, 39));
  EXPECT_EQ(statements[1], expected(40, 78));
  EXPECT_EQ(statements[2], expected(79, 80));
  EXPECT_TRUE(calc::WideRowStatements("select * from wide where id=1", Names(fields.begin(), fields.begin() + 38))
                  .empty());
  EXPECT_TRUE(calc::WideRowStatements("select * from wide order by id", fields).empty());
  EXPECT_TRUE(calc::WideRowStatements("select * from wide w where id=1", fields).empty());

  // On a real table: every one of the 80 fields arrives.
  std::string create = "create table wide (id integer";
  for (int i = 2; i <= 80; ++i) create += ", c" + std::to_string(i) + " integer";
  Exec(create + ")");
  Exec("insert into wide (id) values (1)");
  pugi::xml_document doc;
  pugi::xml_node row = doc.append_child("row");
  for (int i = 2; i <= 80; ++i) row.append_child(("c" + std::to_string(i)).c_str()).text().set(i * 10);
  TADOQuery* q = Cursor("select * from wide where id=1", false);
  int err = -1;
  api_->XML_Load_Query_Row(err, row, q, "");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->OpenCursorCount(), 1) << "the sub-cursors are closed";
  api_->dbCloseCursor(err, q);
  TADOQuery* stored = Cursor("select * from wide");
  for (int i = 2; i <= 80; ++i) EXPECT_EQ(stored->Fields(i - 1).AsInteger(), i * 10) << "c" << i;
  api_->dbCloseCursor(err, stored);
}

// Two metadata versions of product 7: modules 201 (version 1) and 202 (version 2).
TEST_F(ExchangeTest, PasteMovesValuesByLogicalColumnNames) {
  Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (1,'1',7,0)");
  Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (2,'2',7,0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya_meta_data,deleted) values (201,7,5,'1',0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya_meta_data,deleted) values (202,7,5,'2',0)");
  Exec("create table calc_v1 (calc_id integer, fio varchar(80), summa float, only_old integer)");
  Exec("create table calc_v2 (calc_key integer, familiya varchar(80), premium float, extra integer)");
  Exec("create table calc_v2b (calc_key integer, dop varchar(20))");
  const char* registry[] = {
      "insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,calc_id_field_name,table_for_copy_data,deleted) "
      "values (11,1,'calc_v1','calc_id',1,0)",
      "insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,calc_id_field_name,table_for_copy_data,deleted) "
      "values (12,2,'calc_v2','calc_key',-1,0)",
      "insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,calc_id_field_name,table_for_copy_data,deleted) "
      "values (13,2,'calc_v2b','calc_key',1,0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (1,11,'fio','FIO',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (2,11,'summa','SUM',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (3,11,'only_old','',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (4,12,'familiya','FIO',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (5,12,'premium','SUM',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (6,12,'extra','',0)",
      "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,deleted) values (7,13,'dop','FIO',0)",
  };
  for (const char* s : registry) Exec(s);
  Exec("insert into calc_v1 (calc_id,fio,summa,only_old) values (300,'Семёнов',NULL,5)");
  Exec("insert into calc_v2 (calc_key,familiya,premium,extra) values (400,'старое',99,7)");

  auto source = MakeApi(201, api_.get());
  auto target = MakeApi(202, api_.get());
  int err = -1;
  target->On_Meta_Data_Row_Paste(err, 400);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(target->LastMessage(), "Нечего копировать");

  source->On_Meta_Data_Row_Copy(err, 300);
  EXPECT_EQ(err, 0);
  hosted_->On_Meta_Data_Row_Paste(err, 400);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(hosted_->LastMessage(), "Некуда копировать") << "module 17 has no metadata version";

  // calc_v2b has no row for calc 400: that mapping fails, the others are done.
  target->On_Meta_Data_Row_Paste(err, 400);
  EXPECT_EQ(err, 255);
  EXPECT_NE(target->LastMessage().find("calc_v2b"), std::string::npos) << target->LastMessage();
  EXPECT_EQ(TextValue("select familiya from calc_v2 where calc_key=400"), "Семёнов");
  EXPECT_EQ(IntValue("select count(*) from calc_v2 where calc_key=400 and premium is null"), 1) << "null stays null";
  EXPECT_EQ(IntValue("select extra from calc_v2 where calc_key=400"), 7);
  EXPECT_EQ(IntValue("select count(*) from calc_v2b"), 0) << "no row is made";

  Exec("insert into calc_v2b (calc_key,dop) values (400,'')");
  target->On_Meta_Data_Row_Paste(err, 400);
  EXPECT_API_OK(*target, err);
  EXPECT_EQ(TextValue("select dop from calc_v2b"), "Семёнов");
}

TEST_F(ExchangeTest, CopyOrPasteCommandGoesToTheHost) {
  int err = -1;
  hosted_->Calc_User_Copy_Paste(err, true);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(host_.Calls().back().command, "Скопируй или вставь расчет");
  EXPECT_TRUE(host_.Calls().back().flag);
  host_.On("Скопируй или вставь расчет", HostReply().Fail());
  hosted_->Calc_User_Copy_Paste(err, false);
  EXPECT_EQ(err, 255);
}

// A private runtime folder with a short path (socket addresses are short).
class RuntimeFolder {
 public:
  RuntimeFolder() {
    char pattern[] = "/tmp/vxXXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~RuntimeFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(ExchangeTest, PathsReachTheHostInAnotherProcess) {
  RuntimeFolder folder;
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path());
  hosted_.reset();
  api_.reset();  // no connection crosses the fork

  // No host listening: no error.
  {
    vesk_api_032 sender(17, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = -1;
    sender.Analyse_and_Load_XML_f(err, "/tmp/нет.xml");
    EXPECT_EQ(err, 0) << sender.LastMessage();
  }

  calc::XmlHandoffReceiver receiver;
  EXPECT_EQ(receiver.Path().rfind(folder.Path() + "/gqqu_ydhhgdbzfzq_55oetc5503ev_", 0), 0u);
  ChildProcess child([](ChildProcess&) {
    vesk_api_032 sender(17, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = -1;
    sender.Analyse_and_Load_XML_f(err, "/home/агент/расчёт 1.xml");
    if (err != 0) return "f: " + sender.LastMessage();
    sender.Analyse_and_Load_XML_x(err, "<?xml version=\"1.0\"?>\n<calc>Полис</calc>");
    if (err != 0) return "x: " + sender.LastMessage();
    return std::string("sent");
  });
  const auto result = child.Finish();
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.text, "sent");
  std::vector<std::string> paths;
  for (int i = 0; i < 50 && paths.size() < 2; ++i)
    receiver.Dispatch(std::chrono::milliseconds(100), [&](const std::string& p) { paths.push_back(p); });
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/home/агент/расчёт 1.xml");
  EXPECT_EQ(std::filesystem::path(paths[1]).filename().string(), "Analyse_and_Load_XML_temp_file.xml");

  // A second host of the same user is refused while the first listens.
  EXPECT_THROW(calc::XmlHandoffReceiver(), std::runtime_error);
}

TEST_F(ExchangeTest, TempFileEndsEveryLineWithCrLf) {
  RuntimeFolder folder;
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path());
  calc::XmlHandoffReceiver receiver;
  int err = -1;
  hosted_->Analyse_and_Load_XML_x(err, "<a>\n<b>Б</b>\n</a>");
  ASSERT_API_OK(*hosted_, err);
  std::string path;
  receiver.Dispatch(std::chrono::milliseconds(1000), [&](const std::string& p) { path = p; });
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "<a>\r\n<b>Б</b>\r\n</a>\r\n");
}

TEST_F(ExchangeTest, UnsafeFolderOrLongPathIsAnError) {
  RuntimeFolder folder;
  int err = -1;
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path());
    hosted_->Analyse_and_Load_XML_f(err, std::string(calc::kHandoffMaxPath + 1, 'a'));
    EXPECT_EQ(err, 255);
    ::chmod(folder.Path().c_str(), 0755);
    hosted_->Analyse_and_Load_XML_f(err, "/tmp/a.xml");
    EXPECT_EQ(err, 255);
    EXPECT_NE(hosted_->LastMessage().find("не принадлежит только пользователю"), std::string::npos);
  }
  ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
  hosted_->Analyse_and_Load_XML_f(err, "/tmp/a.xml");
  EXPECT_EQ(err, 255);
  EXPECT_NE(hosted_->LastMessage().find("XDG_RUNTIME_DIR"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
