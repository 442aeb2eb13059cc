// Jet statements on the embedded database, one row per case, grouped by
// construct; Jet's documented results are the expected values. Cases run in
// order on one database: the statement forms change the data later cases see.

#include <gtest/gtest.h>

#include <string>

#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

class JetStatementsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Exec("create table person (id counter primary key, name text(50) not null, born datetime, "
         "salary currency, active yesno, note memo, code text(13))");
    Exec("create index ix_person_name on person (name)");
    Exec("create index ix_person_code on person (code)");
    Exec("insert into person (name, born, salary, active, note, code) "
         "values ('Иванов', #3/15/1980#, 1500.5, True, '00123', '7700000000000')");
    Exec("insert into person (name, born, salary, active, note, code) "
         "values ('ИВАНОВА', #12/31/1985 10:30:00#, 2500, False, Null, '7701000000000')");
    Exec("insert into person (name, born, salary, active, note, code) "
         "values ('Петров', #1/1/1990#, 1500.5, True, \"memo text\", '5000000000000')");
    Exec("insert into person (name, born, salary, active, note, code) "
         "values ('Ёлкин', #2024-02-29#, Null, True, Null, '7800000000000')");
    Exec("insert into person (name, born, salary, active, note, code) "
         "values ('smith', #7/4/1976#, 900, False, 'x', '7700100000000')");
    Exec("create table orders (id long, person_id long, amount double)");
    Exec("insert into orders values (1, 1, 10)");
    Exec("insert into orders values (2, 1, 20)");
    Exec("insert into orders values (3, 3, 5)");
    Exec("insert into orders values (4, 5, 7.5)");
  }

  // The first column of the first row as the cursor's text, "<error: ...>" on failure.
  std::string Value(const std::string& sql) {
    int err = 0;
    const AnsiString v = api_->dbGetStringFromQuery(err, sql, 0);
    return err == 0 ? std::string(v) : "<error: " + std::string(api_->LastMessage()) + ">";
  }
  // The cursor's field names, then its rows: '|' between values, a line a
  // row; "<error: ...>" on failure.
  std::string Table(const std::string& sql) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, sql, 1, 1);
    if (err != 0) return "<error: " + std::string(api_->LastMessage()) + ">";
    std::string out;
    for (int i = 0; i < q->FieldCount(); ++i) out += (i > 0 ? "|" : "") + q->Fields(i).FieldName();
    for (q->First(); !q->Eof(); q->Next()) {
      out += "\n";
      for (int i = 0; i < q->FieldCount(); ++i) out += (i > 0 ? "|" : "") + q->Fields(i).AsString();
    }
    api_->dbCloseCursor(err, q);
    return out;
  }
};

struct Case {
  const char* group;
  std::string sql;
  std::string expected;
};

TEST_F(JetStatementsTest, ValuesOfExpressions) {
  int err = 0;
  const std::string access = api_->Internal_Convert_Date_To_SQL(err, "05.03.2024 10:11:12", false);
  ASSERT_API_OK(*api_, err);
  const std::string nbsp = "\xC2\xA0";
  const Case cases[] = {
      {"literals", "select Format(#12/31/2016#, 'dd.mm.yyyy')", "31.12.2016"},
      {"literals", "select Format(#2016-12-31#, 'yyyy-mm-dd')", "2016-12-31"},
      {"literals", "select Format(#12/31/2016 23:59:58#, 'dd.mm.yyyy hh:nn:ss')", "31.12.2016 23:59:58"},
      {"literals", "select Format(#10:30:00#, 'hh:nn')", "10:30"},
      {"literals", "select Format(" + access + ", 'dd.mm.yyyy hh:nn:ss')", "05.03.2024 10:11:12"},
      {"literals", "select True & '|' & False", "-1|0"},
      {"literals", "select \"double\" & 'single'", "doublesingle"},
      {"operators", "select 'a' & Null & 'b'", "ab"},
      {"operators", "select IsNull(Null & Null)", "-1"},
      {"operators", "select 'a' + 'b'", "ab"},
      {"operators", "select IsNull('a' + Null)", "-1"},
      {"operators", "select name + ' ' + code from person where id = 1", "Иванов 7700000000000"},
      {"operators", "select 7 mod 3 & '|' & -7 mod 3 & '|' & 7.5 mod 2", "1|-1|0"},
      {"operators", "select 7 \\ 2", "3"},
      {"operators", "select 2 ^ 10", "1024"},
      {"operators", "select -2 ^ 2", "-4"},
      {"operators", "select 7 / 2", "3,5"},
      {"operators", "select (1 < 2) & '|' & (1 > 2) & '|' & ((1 = 1) + 1)", "-1|0|0"},
      {"operators", "select count(*) from person where (name = 'петров') = True", "1"},
      {"operators", "select ((1 = 1) Eqv (2 = 2)) & '|' & ((1 = 1) Eqv (1 = 2)) & '|' & ((1 = 2) Eqv (1 = 2))",
       "-1|0|-1"},
      {"operators", "select ((1 = 1) Imp (1 = 2)) & '|' & ((1 = 2) Imp (1 = 1)) & '|' & ((1 = 1) Imp (2 = 2))",
       "0|-1|-1"},
      {"operators", "select count(*) from person where active Eqv (salary > 1000)", "3"},
      {"operators", "select IsNull((1 = 1) Eqv Null) & IsNull((1 = 2) Imp Null) & IsNull((1 = 1) Imp Null)",
       "-10-1"},
      {"comparison", "select count(*) from person where name = 'ИВАНОВ'", "1"},
      {"comparison", "select count(*) from person where name = 'ёлкин'", "1"},
      {"comparison", "select count(*) from person where name < 'Б'", "1"},
      {"comparison", "select count(*) from person where name in ('иванов', 'ПЕТРОВ')", "2"},
      {"comparison", "select count(*) from person where name between 'и' and 'ИЯ'", "2"},
      {"comparison", "select count(*) from person where id between 2 and 4", "3"},
      {"comparison", "select count(*) from person where note is null", "2"},
      {"comparison", "select count(*) from person where not active", "2"},
      {"comparison", "select count(*) from person where active = True", "3"},
      {"comparison", "select count(*) from person where active <> False", "3"},
      {"comparison", "select count(*) from person where active = 0", "2"},
      {"comparison", "select count(*) from person where True = active", "3"},
      {"like", "select count(*) from person where name like 'иван%'", "2"},
      {"like", "select count(*) from person where name like '[ИП]%'", "3"},
      {"like", "select count(*) from person where name like '[!И]%'", "3"},
      {"like", "select count(*) from person where name like 'smi_h'", "1"},
      {"like", "select count(*) from person where name like 'smi*'", "0"},
      {"like", "select count(*) from person where code like '77%'", "3"},
      {"like", "select count(*) from person where name not like '%ов%'", "2"},
      {"like", "select count(*) from orders where id like '1%'", "1"},
      {"like", "select count(*) from person where name like '%ов'", "2"},        // a plain end after %
      {"like", "select count(*) from person where name like '%ова'", "1"},       // letter case ignored
      {"like", "select count(*) from person where code like '%%00000000000'", "3"},
      {"like", "select count(*) from person where code like '77%1%'", "2"},      // % after % backtracks
      {"like", "select count(*) from person where name like '%в_'", "1"},
      {"order", "select max(name) from person", "Петров"},
      {"order", "select min(name) from person", "smith"},
      {"order", "select name from person order by name desc", "Петров"},
      {"order", "select count(*) from (select distinct salary from person)", "4"},
      {"top", "select count(*) from (select top 1 id from person order by salary)", "1"},
      {"top", "select count(*) from (select top 2 id from person order by salary desc)", "3"},
      {"top", "select count(*) from (select top 40 percent id from person order by salary desc)", "3"},
      {"top", "select count(*) from (select top 2 id from person)", "2"},
      {"top", "select top 1 name from person order by born", "smith"},
      {"top", "select count(*) from (select distinct top 2 salary from person order by salary desc)", "2"},
      {"top", "select count(*) from (select top 2 distinct salary from person)", "2"},
      {"top", "select count(*) from (select distinct top 1 salary, active from person order by active)", "2"},
      {"top", "select count(*) from (select distinct top 50 percent salary from person order by salary)", "2"},
      {"top", "select count(*) from (select top 1 id from person union all select id from orders)", "5"},
      {"top", "select count(*) from (select id from orders union all select top 2 id from person)", "6"},
      {"top", "select count(*) from (select top 1 id from person where id = 2 union select top 1 id from orders "
              "where id = 2)",
       "1"},
      {"distinctrow",
       "select count(*) from (select distinctrow p.name from person p inner join orders o on o.person_id = p.id)",
       "3"},
      // Two people with the same salary are two records: both come, once each.
      {"distinctrow",
       "select count(*) from (select distinctrow p.salary from person p inner join orders o on o.person_id = p.id)",
       "3"},
      {"distinctrow",
       "select count(*) from (select distinct p.salary from person p inner join orders o on o.person_id = p.id)",
       "2"},
      {"distinctrow",
       "select count(*) from (select distinctrow salary from person p, orders o where o.person_id = p.id)", "3"},
      {"joins",
       "select count(*) from (person p inner join orders o on o.person_id = p.id) "
       "inner join person q on q.id = p.id",
       "4"},
      {"joins", "select count(*) from person p left join orders o on o.person_id = p.id where o.id is null", "2"},
      {"parameters", "PARAMETERS [x] Long; select count(*) from person", "5"},
      {"choice", "select IIf(1 > 2, 'a', 'b')", "b"},
      {"choice", "select Switch(1 > 2, 'a', 2 > 1, 'b')", "b"},
      {"choice", "select Choose(2, 'a', 'b', 'c')", "b"},
      {"choice", "select Nz(Null, 5)", "5"},
      {"choice", "select IsNull(Null) & IsNull(1)", "-10"},
      {"choice", "select IsNumeric('12,5') & IsNumeric('abc')", "-10"},
      {"choice", "select IsDate('31.12.2016') & IsDate('x')", "-10"},
      {"dates", "select Year(#12/31/2016#) & '|' & Month(#12/31/2016#) & '|' & Day(#12/31/2016#)", "2016|12|31"},
      {"dates", "select Hour(#10:30:15#) & '|' & Minute(#10:30:15#) & '|' & Second(#10:30:15#)", "10|30|15"},
      {"dates", "select Weekday(#12/31/2016#) & '|' & Weekday(#12/31/2016#, 2)", "7|6"},
      {"dates", "select DatePart('q', #5/1/2016#) & '|' & DatePart('ww', #1/1/2016#) & '|' & "
                "DatePart('y', #2/1/2016#)",
       "2|1|32"},
      {"dates", "select Format(DateAdd('m', 1, #1/31/2016#), 'dd.mm.yyyy')", "29.02.2016"},
      {"dates", "select DateDiff('yyyy', #12/31/2016#, #1/1/2017#)", "1"},
      {"dates", "select DateDiff('m', #1/31/2016#, #2/1/2016#)", "1"},
      {"dates", "select DateDiff('d', #1/1/2016 23:00#, #1/2/2016 01:00#)", "1"},
      {"dates", "select DateDiff('d', #1/2/2016#, #1/1/2016#)", "-1"},
      {"dates", "select DateDiff('h', #1/1/2016 10:59#, #1/1/2016 11:01#)", "1"},
      {"dates", "select DateDiff('ww', #1/2/2016#, #1/3/2016#) & '|' & DateDiff('w', #1/1/2016#, #1/14/2016#)",
       "1|1"},
      {"dates", "select DateDiff('q', #3/31/2016#, #4/1/2016#)", "1"},
      {"dates", "select Format(DateSerial(2016, 13, 1), 'dd.mm.yyyy')", "01.01.2017"},
      {"dates", "select Format(DateSerial(2016, 3, 0), 'dd.mm.yyyy')", "29.02.2016"},
      {"dates", "select Format(TimeSerial(10, 90, 0), 'hh:nn')", "11:30"},
      {"dates", "select Format(DateValue('31.12.2016'), 'yyyy-mm-dd')", "2016-12-31"},
      {"dates", "select Format(TimeValue('10:30'), 'hh:nn:ss')", "10:30:00"},
      {"dates", "select Format(CDate('31.12.2016 10:30'), 'dd.mm.yyyy hh:nn')", "31.12.2016 10:30"},
      {"dates", "select count(*) from person where born < #1/1/1981#", "2"},
      {"dates", "select count(*) from person where Year(born) = 2024", "1"},
      {"dates", "select born & '' from person where id = 1", "15.03.1980"},
      {"dates", "select 'born ' & born from person where id = 2", "born 31.12.1985 10:30:00"},
      {"dates", "select Format(born) from person where id = 4", "29.02.2024"},
      {"dates", "select Format(born, 'yyyy') & Format(salary) from person where id = 5", "1976900"},
      {"dates", "select DateAdd('d', 1, born) & '' from person where id = 1", "16.03.1980"},
      {"dates", "select #12/31/2016# & '|' & Format(#12/31/2016 10:00#)", "31.12.2016|31.12.2016 10:00:00"},
      {"format", "select Format(1234.5, '#,##0.00')", "1" + nbsp + "234,50"},
      {"format", "select Format(0.5, '0.00')", "0,50"},
      {"format", "select Format(3, '000')", "003"},
      {"format", "select Format(0.256, '0.0%')", "25,6%"},
      {"format", "select Format(2.5, '0')", "3"},
      {"format", "select Format(-1234.5, 'Standard')", "-1" + nbsp + "234,50"},
      {"format", "select Format(1234.5, 'General Number')", "1234,5"},
      {"format", "select Format(#12/31/2016#, 'Short Date')", "31.12.2016"},
      {"format", "select Format$(born, 'yyyy') from person where id = 2", "1985"},
      {"format", "select Format('abc', '>') & Format('ABC', '<')", "ABCabc"},
      {"format", "select Format('5551234', '@@@-@@@@')", "555-1234"},
      {"format", "select '[' & Format('abc', '@@@@@') & '|' & Format('abc', '!@@@@@') & ']'", "[  abc|abc  ]"},
      {"format", "select '[' & Format('abc', '&&&&&') & '|' & Format('abcdef', '@@@') & ']'", "[abc|abcdef]"},
      {"format", "select Format('иван', '>@@@@@')", " ИВАН"},
      {"format", "select Format(123, '@@@@@')", "  123"},
      {"text", "select Len('Привет')", "6"},
      {"text", "select Left('Привет', 2) & Right('Привет', 2) & Mid('Привет', 2, 3)", "Претрив"},
      {"text", "select InStr('abcabc', 'ca') & InStr(4, 'abcabc', 'a') & InStr('ABC', 'b')", "342"},
      {"text", "select InStrRev('abcabc', 'b')", "5"},
      {"text", "select '[' & LTrim('  a ') & '|' & RTrim(' b  ') & '|' & Trim('  c  ') & ']'", "[a | b|c]"},
      {"text", "select UCase('ёлка') & LCase('ЁЖ')", "ЁЛКАёж"},
      {"text", "select Space(3) & '|' & String(3, 'x') & String(2, 65)", "   |xxxAA"},
      {"text", "select Replace('aXbxc', 'x', '-')", "a-b-c"},
      {"text", "select StrComp('abc', 'ABC') & '|' & StrComp('a', 'b') & '|' & StrComp('a', 'A', 0)", "0|-1|1"},
      {"text", "select StrReverse('абв')", "вба"},
      {"text", "select Asc('А') & '|' & Asc('A') & '|' & Chr(192)", "192|65|А"},
      {"text", "select Val('12.5abc')", "12,5"},
      {"text", "select Val('&HFF') & '|' & Val('&O17') & '|' & Val('&HFFFF') & '|' & Val('&H10000')",
       "255|15|-1|65536"},
      {"text", "select Val(' 1 2.5x') & '|' & Val('-3e2z') & '|' & Val('x1')", "12,5|-300|0"},
      {"text", "select Hex(255) & '|' & Hex(-1) & '|' & Hex(0) & '|' & Hex(2.5)", "FF|FFFFFFFF|0|2"},
      {"text", "select Oct(8) & '|' & Oct(-1) & '|' & IsNull(Hex(Null))", "10|37777777777|-1"},
      {"text", "select StrConv('иван петров', 3) & '|' & StrConv('ИВАН', 2) & '|' & StrConv('ёж', 1)",
       "Иван Петров|иван|ЁЖ"},
      {"text", "select StrConv('о''нил-ПЕТРОВ  jr', 3)", "О'нил-петров  Jr"},
      {"text", "select Str(5) & '|' & Str(-1.5) & '|' & Str(0.5)", " 5|-1.5| .5"},
      {"text", "select CStr(2.5)", "2,5"},
      {"text", "select Left$('abc', 1) & UCase$('d') & Trim$(' e ')", "aDe"},
      {"numbers", "select CInt(2.5) & '|' & CInt(3.5) & '|' & CLng(-2.5)", "2|4|-2"},
      {"numbers", "select CDbl('1,5') + CSng(1.1)", "2,6"},
      {"numbers", "select CCur(1.23456)", "1,2346"},
      {"numbers", "select CBool(5) & '|' & CByte(255.4)", "-1|255"},
      {"numbers", "select Int(-2.5) & '|' & Fix(-2.5) & '|' & Abs(-3) & '|' & Sgn(-5)", "-3|-2|3|-1"},
      {"numbers", "select Sqr(16) & '|' & Exp(0) & '|' & Log(1)", "4|1|0"},
      {"numbers", "select Round(2.5) & '|' & Round(3.5) & '|' & Round(-2.5) & '|' & Round(2.345, 2)", "2|4|-2|2,34"},
      {"aggregates", "select First(salary) & '|' & Last(note) from person", "1500,5|x"},
      {"aggregates", "select Round(StDev(amount), 6) & '|' & Round(StDevP(amount), 6) from orders",
       "6,574889|5,694021"},
      {"aggregates", "select Var(amount) & '|' & VarP(amount) from orders", "43,2291666666667|32,421875"},
      {"aggregates", "select count(*) & '|' & Sum(amount) & '|' & Avg(amount) from orders", "4|42,5|10,625"},
      {"errors", "TRANSFORM Sum(amount) SELECT person_id FROM orders PIVOT id",
       "<error: Jet SQL syntax error: TRANSFORM needs GROUP BY"},
      {"errors", "select Format(1, 'x') from person where", "<error: Jet SQL syntax error: expected a value"},
  };
  for (const Case& c : cases) {
    if (c.expected.starts_with("<error: ")) EXPECT_TRUE(Value(c.sql).starts_with(c.expected)) << Value(c.sql);
    else EXPECT_EQ(Value(c.sql), c.expected) << c.group << ": " << c.sql;
  }
}

TEST_F(JetStatementsTest, StatementForms) {
  struct Step {
    const char* group;
    const char* statement;  // run first; a "!" in front: it must fail
    const char* check;
    const char* expected;
  };
  const Step steps[] = {
      {"select into", "select name, salary into rich from person where salary > 1000",
       "select count(*) from rich", "3"},
      {"insert select", "insert into orders (id, person_id, amount) select id + 100, id, 1 from person where active",
       "select count(*) from orders where id > 100", "3"},
      {"delete *", "delete * from orders where id > 100", "select count(*) from orders", "4"},
      {"update join",
       "update person p inner join orders o on o.person_id = p.id set p.salary = p.salary + o.amount where o.id = 3",
       "select salary from person where id = 3", "1505,5"},
      {"update join", "update orders inner join person on person.id = orders.person_id set amount = 0 "
                      "where person.name = 'SMITH'",
       "select amount from orders where id = 4", "0"},
      // An alias in another letter case names the same table, Cyrillic too.
      {"update join", "update person as П inner join orders o on o.person_id = П.id set п.salary = 7 where o.id = 3",
       "select salary from person where id = 3", "7"},
      {"delete join",
       "delete orders.* from orders inner join person on person.id = orders.person_id where person.name = 'SMITH'",
       "select count(*) from orders", "3"},
      {"index", "create unique index ux on orders (id) with primary", "select count(*) from orders", "3"},
      {"index", "!insert into orders values (1, 1, 1)", "select count(*) from orders", "3"},
      {"index", "drop index ux on orders", "select count(*) from orders", "3"},
      {"index", "insert into orders values (1, 1, 1)", "select count(*) from orders", "4"},
      {"index", "create index ix_amount on orders (amount desc) with disallow null",
       "select count(*) from orders where amount >= 1", "4"},
      {"alter", "alter table orders add column remark text(20)", "select count(*) from orders where remark is null",
       "4"},
      {"alter", "update orders set remark = 'Ok'", "select count(*) from orders where remark = 'OK'", "4"},
      {"alter", "alter table orders drop column remark", "select count(*) from orders", "4"},
      {"alter", "alter table person add constraint uq_name unique (name)", "select count(*) from person", "5"},
      {"alter", "!insert into person (name) values ('ПЕТРОВ')", "select count(*) from person", "5"},
      {"alter", "alter table person drop constraint uq_name", "select count(*) from person", "5"},
      {"ddl types", "create table tm1 (id integer, memo varchar(10))", "select count(*) from tm1", "0"},
      {"ddl types", "insert into tm1 (id, memo) values (1, 'x')", "select memo from tm1", "x"},
      {"ddl types", "create table tm2 (id autoincrement, t memo, b byte, s short, l long, f single, d double, "
                    "c money, dt date, g guid, bin longbinary, y bit)",
       "select count(*) from tm2", "0"},
      {"ddl types", "insert into tm2 (t) values ('00123')", "select t & '|' & id from tm2", "00123|1"},
      // A Yes/No column is True for any non-zero value written (1 from
      // statements written for SQL Server's bit too) when compared with a truth.
      {"yes/no", "create table flags (id counter primary key, f yesno, n long)", "select count(*) from flags", "0"},
      {"yes/no", "insert into flags (f, n) values (1, 1)", "select count(*) from flags where f = True", "1"},
      {"yes/no", "insert into flags (f, n) values (-1, 2)", "select count(*) from flags where f = True", "2"},
      {"yes/no", "insert into flags (f, n) values (2, 3)", "select count(*) from flags where True = f", "3"},
      {"yes/no", "insert into flags (f, n) values (True, 4)", "select count(*) from flags where f = -1", "4"},
      {"yes/no", "insert into flags (n, f) values (5, 0)", "select count(*) from flags where f = False", "1"},
      {"yes/no", "insert into flags values (6, 6 > 5, 6)", "select count(*) from flags where f <> False", "5"},
      {"yes/no", "insert into flags (f, n) select n * 3, n + 10 from flags where n = 1",
       "select count(*) from flags where not f = True", "1"},
      {"yes/no", "update flags set f = 7 where n = 5", "select count(*) from flags where f <> 0", "7"},
      {"yes/no", "update flags set f = n - 11 where n = 11", "select count(*) from flags where f = 0", "1"},
      {"yes/no", "update flags set f = Null where n = 6", "select count(*) & '|' & count(f) from flags", "7|6"},
      {"yes/no", "insert into flags (f, n) values (Null, 7)", "select count(*) from flags where f = True", "5"},
      {"yes/no", "select 1", "select IIf(f, 'T', 'F') & IIf(f = True, 'T', 'F') & f from flags where n = 3", "TT2"},
      // The last counter value this connection inserted.
      {"identity", "insert into flags (f, n) values (0, 9)", "select @@IDENTITY", "9"},
      {"identity", "insert into person (name) values ('Новиков')", "select @@identity", "6"},
      // A column's new type: each value converted as VBA converts it; one
      // that does not fit fails the statement and changes nothing.
      {"alter column", "alter table person alter column salary long", "select salary from person where id = 1",
       "1500"},
      {"alter column", "!alter table person alter column code long", "select code from person where id = 1",
       "7700000000000"},
      {"alter column", "alter table person alter column code double", "select code + 1 from person where id = 1",
       "7700000000001"},
      {"alter column", "!alter table person alter column name text(5)", "select name from person where id = 1",
       "Иванов"},
      {"alter column", "alter table orders alter amount text(10)", "select amount & Len(amount) from orders "
                                                                   "where id = 2",
       "202"},
      {"alter column", "!insert into person (born) values (#1/1/2000#)", "select count(*) from person", "6"},
      // A counter added to a table with rows numbers them in the table's
      // order and goes on from there; COUNTER(seed) starts where it says.
      {"counter", "alter table orders add column n counter(10)", "select n from orders where amount = '1'", "13"},
      {"counter", "insert into orders (id) values (9)", "select @@IDENTITY & '|' & min(n) from orders", "14|10"},
      {"counter", "create table seeded (id counter(100, 1) primary key, t text(5))",
       "select count(*) from seeded", "0"},
      {"counter", "insert into seeded (t) values ('a')", "select id from seeded", "100"},
      {"counter", "insert into seeded (t) values ('b')", "select max(id) from seeded", "101"},
      // A step of its own: each number the last one plus the step.
      {"counter", "create table stepped (id counter(100, 5), t text(5))", "select count(*) from stepped", "0"},
      {"counter", "insert into stepped (t) values ('a')", "select @@IDENTITY", "100"},
      {"counter", "insert into stepped (t) values ('b'), ('c')", "select max(id) & '|' & count(*) from stepped",
       "110|3"},
      {"counter", "insert into stepped (t) select t from stepped where id < 110", "select max(id) from stepped",
       "120"},
      {"counter", "alter table rich add column k counter(0, 10)", "select max(k) & '|' & min(k) from rich", "20|0"},
      {"counter", "insert into rich (name) values ('x')", "select k from rich where name = 'X'", "30"},
  };
  for (const Step& s : steps) {
    int err = 0;
    const bool mustFail = s.statement[0] == '!';
    api_->dbExecuteQuery(err, mustFail ? s.statement + 1 : s.statement);
    if (mustFail) EXPECT_NE(err, 0) << s.group << ": " << s.statement;
    else EXPECT_API_OK(*api_, err) << s.group << ": " << s.statement;
    EXPECT_EQ(Value(s.check), s.expected) << s.group << ": " << s.statement << " / " << s.check;
  }
}

// A table's columns read back as the Jet types they were declared with; a
// make-table query gives its columns the types of their sources.
TEST_F(JetStatementsTest, ColumnsKeepTheirJetTypesThroughTheCursor) {
  Exec("select id, name, born, salary, active, note, Year(born) as y, name & '' as t into made from person");
  const struct {
    const char* table;
    const char* field;
    TFieldType type;
    int size;
  } expected[] = {
      {"person", "id", TFieldType::ftAutoInc, 0},    {"person", "name", TFieldType::ftString, 50},
      {"person", "born", TFieldType::ftDateTime, 0}, {"person", "salary", TFieldType::ftCurrency, 0},
      {"person", "active", TFieldType::ftBoolean, 0}, {"person", "note", TFieldType::ftMemo, 0},
      {"made", "id", TFieldType::ftInteger, 0},      {"made", "name", TFieldType::ftString, 50},
      {"made", "born", TFieldType::ftDateTime, 0},   {"made", "salary", TFieldType::ftCurrency, 0},
      {"made", "active", TFieldType::ftBoolean, 0},  {"made", "note", TFieldType::ftMemo, 0},
      {"made", "y", TFieldType::ftFloat, 0},         {"made", "t", TFieldType::ftString, 255},
  };
  for (const auto& e : expected) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, std::string("select * from ") + e.table, 1, 1);
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(q->FieldByName(e.field).DataType(), e.type) << e.table << "." << e.field;
    if (e.size > 0) {
      EXPECT_EQ(q->FieldByName(e.field).Size(), e.size) << e.table << "." << e.field;
    }
    if (std::string_view(e.field) == "active") {
      EXPECT_TRUE(q->FieldByName("active").AsBoolean());
    }
    if (std::string_view(e.field) == "note") {  // a memo keeps text that looks like a number
      EXPECT_EQ(q->FieldByName("note").AsString(), "00123");
    }
    api_->dbCloseCursor(err, q);
  }
  EXPECT_EQ(Value("select count(*) from made where name = 'ИВАНОВА' and t = 'иванова'"), "1");
}

// @@IDENTITY is each connection's own last counter value, whatever the other
// connection inserted since.
TEST_F(JetStatementsTest, IdentityIsTheConnectionsOwn) {
  std::unique_ptr<vesk_api_032> other = MakeApi();
  int err = 0;
  api_->dbExecuteQuery(err, "insert into person (name) values ('first')");
  ASSERT_API_OK(*api_, err);
  other->dbExecuteQuery(err, "insert into person (name) values ('second')");
  ASSERT_API_OK(*other, err);
  EXPECT_EQ(Value("select @@IDENTITY"), "6");
  EXPECT_EQ(other->dbGetStringFromQuery(err, "select @@identity", 0), "7");
  EXPECT_EQ(Value("select name from person where id = @@IDENTITY"), "first");
}

// A crosstab: one column per pivot value, ascending or in the IN list's
// order, named by the value's text; a cell without rows is Null. The columns
// follow the data as it changes.
TEST_F(JetStatementsTest, CrosstabColumnsComeFromThePivotValues) {
  Exec("create table sales (region text(10), d datetime, amount currency)");
  Exec("insert into sales values ('north', #1/15/2023#, 10), ('north', #2/10/2023#, 5), ('North', #2/20/2023#, 7), "
       "('south', #1/5/2023#, 3), ('south', #3/1/2023#, 4)");
  const struct {
    const char* insert;  // run first, when not null
    const char* sql;
    const char* expected;
  } cases[] = {
      {nullptr, "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Format(d, 'yyyy-mm')",
       "region|2023-01|2023-02|2023-03\nnorth|10|12|\nsouth|3||4"},
      {nullptr, "TRANSFORM Count(*) SELECT region FROM sales GROUP BY region ORDER BY region DESC "
                "PIVOT Year(d) IN (2024, 2023)",
       "region|2024|2023\nsouth||2\nnorth||3"},
      {nullptr, "TRANSFORM Max(amount) SELECT region, Count(*) AS n FROM sales WHERE d < #2/1/2023# "
                "GROUP BY region PIVOT d",
       "region|n|05.01.2023|15.01.2023\nnorth|1||10\nsouth|1|3|"},
      {"insert into sales values ('south', #4/2/2023#, 1)",
       "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Month(d)",
       "region|1|2|3|4\nnorth|10|12||\nsouth|3||4|1"},
      {"insert into sales values ('east', Null, 2)",
       "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Month(d)",
       "region|<>|1|2|3|4\neast|2||||\nnorth||10|12||\nsouth||3||4|1"},
  };
  for (const auto& c : cases) {
    if (c.insert) Exec(c.insert);
    EXPECT_EQ(Table(c.sql), c.expected) << c.sql;
  }
}

// ALTER COLUMN makes the table anew: its indexes, the other columns' rules
// and its counter stay; a value that does not fit names its row and leaves
// the table as it was.
TEST_F(JetStatementsTest, AlterColumnKeepsTheTableOrChangesNothing) {
  int err = 0;
  api_->dbExecuteQuery(err, "alter table person alter column code double");
  ASSERT_API_OK(*api_, err);
  const std::string indexes = Table("pragma index_list(person)");
  EXPECT_NE(indexes.find("ix_person_code"), std::string::npos) << indexes;
  EXPECT_NE(indexes.find("ix_person_name"), std::string::npos) << indexes;
  const std::string plan = Table("explain query plan select * from person where code = 7700000000000");
  EXPECT_NE(plan.find("INDEX ix_person_code"), std::string::npos) << plan;
  EXPECT_EQ(Value("select count(*) from person where name = 'ИВАНОВ'"), "1");  // still without regard to case
  api_->dbExecuteQuery(err, "insert into person (name) values ('Новиков')");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Value("select @@IDENTITY"), "6");

  const std::string before = Table("select * from person order by id");
  api_->dbExecuteQuery(err, "alter table person alter column born text(5)");  // '15.03.1980' is longer
  EXPECT_NE(err, 0);
  const std::string message(api_->LastMessage());
  EXPECT_NE(message.find("row 1 (id = 1)"), std::string::npos) << message;
  EXPECT_EQ(Table("select * from person order by id"), before);
  TADOQuery* q = api_->dbGetCursor(err, "select born from person", 1, 1);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(q->FieldByName("born").DataType(), TFieldType::ftDateTime);
  api_->dbCloseCursor(err, q);
  EXPECT_EQ(Value("select count(*) from person"), "6");
}

// A lookup by text uses the column's index although it ignores letter case,
// and so does a prefix LIKE.
TEST_F(JetStatementsTest, TextLookupsUseTheIndex) {
  const struct {
    const char* where;
    const char* index;
  } cases[] = {
      {"name = 'иванов'", "ix_person_name"},
      {"name in ('иванов', 'петров')", "ix_person_name"},
      {"code like '77%'", "ix_person_code"},
      {"name like 'ив%'", "ix_person_name"},
  };
  for (const auto& c : cases) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, std::string("explain query plan select * from person where ") + c.where,
                                     1, 1);
    ASSERT_API_OK(*api_, err);
    std::string plan;
    for (q->First(); !q->Eof(); q->Next()) plan += q->Fields(q->FieldCount() - 1).AsString() + "\n";
    api_->dbCloseCursor(err, q);
    EXPECT_NE(plan.find(std::string("INDEX ") + c.index), std::string::npos) << c.where << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN person"), std::string::npos) << c.where << "\n" << plan;
  }
}

}  // namespace
}  // namespace vesk::test
