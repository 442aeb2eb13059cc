// The Jet statement table (jet_statement_cases.h), grouped by construct.

#include "support/jet_statement_cases.h"

namespace vesk::test {
namespace {

// Why PostgreSQL's printer refuses a form (its statements then fail there).
constexpr const char* kDistinctRowByRowid =
    "DISTINCTROW over a join groups by each record's rowid; PostgreSQL's ctid would not let the other selected "
    "columns through its GROUP BY";
// Attached as the reason to the alter column and counter steps whose statements rebuild a table.
// In those steps a value that does not fit the new type fails the whole statement and leaves the
// table as it was: code 7700000000000 is past the range of a Long, and Иванов has six letters for
// a text(5). Salary 1500.5 becomes 1500 as a Long, and amount 20 read as text(10) is '20', so
// amount & Len(amount) gives 202.
constexpr const char* kRemadeTable =
    "ALTER COLUMN and ADD COLUMN of a COUNTER remake the table through a plan of statements made for SQLite";
// Reason for the steps on tables declared with COUNTER(seed) or COUNTER(seed, step). In those
// steps seeded starts at 100 and goes up by 1, and stepped starts at 100 and goes up by 5.
constexpr const char* kSeededCounter =
    "COUNTER(seed, step) keeps its numbers in SQLite's sequence table";

}  // namespace

// Builds the tables and rows that the cases and steps reading person and orders rely on. Each
// table is created before its rows, and both indexes on person exist before the inserts.
std::vector<std::string> JetSetupStatements() {
  // The five person rows get counter ids 1 to 5 in insert order, which the cases pick by id.
  // Salaries 1500.5, 2500, 1500.5, Null and 900 give the ties the TOP cases count. Activity True,
  // False, True, True, False and the two Null notes give the truth and is null counts. Codes are
  // texts, three starting with 77. Orders belong to persons 1 (twice), 3 and 5, so persons 2 and 4
  // are the two the left join finds without an order. Dates come both as month/day/year and as
  // year-month-day literals.
  return {
    "create table person (id counter primary key, name text(50) not null, born datetime, "
         "salary currency, active yesno, note memo, code text(13))",
    "create index ix_person_name on person (name)",
    "create index ix_person_code on person (code)",
    "insert into person (name, born, salary, active, note, code) "
         "values ('Иванов', #3/15/1980#, 1500.5, True, '00123', '7700000000000')",
    "insert into person (name, born, salary, active, note, code) "
         "values ('ИВАНОВА', #12/31/1985 10:30:00#, 2500, False, Null, '7701000000000')",
    "insert into person (name, born, salary, active, note, code) "
         "values ('Петров', #1/1/1990#, 1500.5, True, \"memo text\", '5000000000000')",
    "insert into person (name, born, salary, active, note, code) "
         "values ('Ёлкин', #2024-02-29#, Null, True, Null, '7800000000000')",
    "insert into person (name, born, salary, active, note, code) "
         "values ('smith', #7/4/1976#, 900, False, 'x', '7700100000000')",
    "create table orders (id long, person_id long, amount double)",
    "insert into orders values (1, 1, 10)",
    "insert into orders values (2, 1, 20)",
    "insert into orders values (3, 3, 5)",
    "insert into orders values (4, 5, 7.5)",
  };
}

// Each case holds its group, a statement, the expected text of its first value and, for some, a
// reason. `access` is spliced into one Format call as expression text and must evaluate to 5 March
// 2024 10:11:12 for that case to match. The expected texts show numbers with a decimal comma,
// dates as day.month.year and truths as -1 and 0. Cases that read person and orders expect the
// rows of JetSetupStatements unchanged. Expected texts beginning with <error: stand for statements
// that must fail.
std::vector<JetCase> JetExpressionCases(const std::string& access) {
  // UTF-8 bytes of the no-break space, which the Format cases expect as the thousands separator,
  // as between 1 and 234 when 1234.5 is formatted with '#,##0.00'.
  const std::string nbsp = "\xC2\xA0";
  // Some cases traced on the setup rows. active Eqv (salary > 1000) is True for persons 1 and 3
  // (both True) and for 5 (both False), False for 2, and Null for 4 (Null salary), so the count is
  // 3. Top 2 by salary descending reads 2500, 1500.5 and 1500.5, because the tie at the cut brings
  // a third row. Top 40 percent of five rows is two, and the tie again makes three. Distinct
  // salary counts Null along with 1500.5, 2500 and 900, giving 4. 7.5 mod 2 gives 0 only if 7.5 is
  // first rounded to 8.
  return {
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
      // Access's words for True and False.
      {"comparison", "select count(*) & '|' & sum(IIf(active = No, 1, 0)) from person where active = Yes", "3|0"},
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
       "3", kDistinctRowByRowid},
      // Two people with the same salary are two records: both come, once each.
      {"distinctrow",
       "select count(*) from (select distinctrow p.salary from person p inner join orders o on o.person_id = p.id)",
       "3", kDistinctRowByRowid},
      {"distinctrow",
       "select count(*) from (select distinct p.salary from person p inner join orders o on o.person_id = p.id)",
       "2"},
      {"distinctrow",
       "select count(*) from (select distinctrow salary from person p, orders o where o.person_id = p.id)", "3",
       kDistinctRowByRowid},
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
      // Columns of other types given to the functions, as VBA converts them:
      // numbers and dates read as texts, texts as numbers and dates, counts
      // with a fraction rounded, a case-blind text column in searches.
      {"argument types", "select Len(id) & '|' & Left(salary, 2) & '|' & Mid(code, Len(code) / 2, 2) & '|' & "
                         "UCase(active) from person where id = 1",
       "1|15|00|-1"},
      {"argument types", "select Nz(salary, 0) + Nz(id, 0) from person where id = 4", "4"},
      {"argument types", "select Year(born & '') & '|' & Month('31.12.2016') & '|' & "
                         "Format(DateAdd('d', 1, '31.12.2016'), 'dd.mm.yyyy') from person where id = 1",
       "1980|12|01.01.2017"},
      {"argument types", "select Val(note) + Abs('-2') + Round('2,5') + Int(code / 1e12) from person where id = 1",
       "134"},
      {"argument types", "select Replace(name, 'ИВ', 'Ив') & '|' & InStr(name, 'НОВ') & '|' & IsNumeric(note) "
                         "from person where id = 2",
       "ИвАНОВА|4|0"},
      {"argument types", "select Left('abc', 1.6) & Space(1.2) & Chr(65.4) & ('6' / 4) & ('7' \\ 2)", "ab A1,53"},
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
}

// Steps run one after another on the same database. Each runs a statement, then a check query
// whose first value must equal the expected text, and some carry a reason. A statement starting
// with ! must fail, and the check after it shows nothing changed. For example, a duplicate order
// id 1 under the unique index leaves the count at 3, while the same insert after drop index makes
// it 4. Because state carries over, adding, removing or moving a step shifts the counts and
// counter values of every later step.
std::vector<JetStep> JetStatementSteps() {
  // Counters traced. flags ends with eight rows, ids 1 to 8: the n = 6 row names its own id, and
  // the copy of n = 1 takes 7. So the row with n = 9 reads @@IDENTITY 9. Adding counter(10) to the
  // four orders numbers them 10 to 13 in table order. The last of them is the later (1, 1, 1) row,
  // whose amount is now the text '1', and the next insert takes 14. Stepped rows take 100, 105 and
  // 110, then the two rows below 110 are copied in as 115 and 120. Rich's three rows take 0, 10
  // and 20, and the new row takes 30.
  return {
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
      {"yes/no", "update flags set f = Yes where n = 7", "select count(*) from flags where f = Yes", "6"},
      // A column named No is the column, not False.
      {"yes/no", "create table numbered (id long, no long)", "select count(*) from numbered", "0"},
      {"yes/no", "insert into numbered values (1, 7)", "select no & '|' & (no = 7) from numbered where no > 0",
       "7|-1"},
      // The last counter value this connection inserted.
      {"identity", "insert into flags (f, n) values (0, 9)", "select @@IDENTITY", "9"},
      {"identity", "insert into person (name) values ('Новиков')", "select @@identity", "6",
       "a counter drawn by an insert that failed (the unique name above) is not given back: sequences are not "
       "transactional, so the next one is 7, as in Access itself"},
      // A column's new type: each value converted as VBA converts it; one
      // that does not fit fails the statement and changes nothing.
      {"alter column", "alter table person alter column salary long", "select salary from person where id = 1",
       "1500", kRemadeTable},
      {"alter column", "!alter table person alter column code long", "select code from person where id = 1",
       "7700000000000", kRemadeTable},
      {"alter column", "alter table person alter column code double", "select code + 1 from person where id = 1",
       "7700000000001", kRemadeTable},
      {"alter column", "!alter table person alter column name text(5)", "select name from person where id = 1",
       "Иванов", kRemadeTable},
      {"alter column", "alter table orders alter amount text(10)", "select amount & Len(amount) from orders "
                                                                   "where id = 2",
       "202", kRemadeTable},
      {"alter column", "!insert into person (born) values (#1/1/2000#)", "select count(*) from person", "6",
       kRemadeTable},
      // A counter added to a table with rows numbers them in the table's
      // order and goes on from there; COUNTER(seed) starts where it says.
      {"counter", "alter table orders add column n counter(10)", "select n from orders where amount = '1'", "13",
       kRemadeTable},
      {"counter", "insert into orders (id) values (9)", "select @@IDENTITY & '|' & min(n) from orders", "14|10",
       kRemadeTable},
      {"counter", "create table seeded (id counter(100, 1) primary key, t text(5))",
       "select count(*) from seeded", "0", kSeededCounter},
      {"counter", "insert into seeded (t) values ('a')", "select id from seeded", "100", kSeededCounter},
      {"counter", "insert into seeded (t) values ('b')", "select max(id) from seeded", "101", kSeededCounter},
      // A step of its own: each number the last one plus the step.
      {"counter", "create table stepped (id counter(100, 5), t text(5))", "select count(*) from stepped", "0",
       kSeededCounter},
      {"counter", "insert into stepped (t) values ('a')", "select @@IDENTITY", "100", kSeededCounter},
      {"counter", "insert into stepped (t) values ('b'), ('c')", "select max(id) & '|' & count(*) from stepped",
       "110|3", kSeededCounter},
      {"counter", "insert into stepped (t) select t from stepped where id < 110", "select max(id) from stepped",
       "120", kSeededCounter},
      {"counter", "alter table rich add column k counter(0, 10)", "select max(k) & '|' & min(k) from rich", "20|0",
       kRemadeTable},
      {"counter", "insert into rich (name) values ('x')", "select k from rich where name = 'X'", "30", kRemadeTable},
  };
}

}  // namespace vesk::test
