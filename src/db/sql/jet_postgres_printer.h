#pragma once

// The PostgreSQL printer of Jet statements: the SQLite printer's walk with
// PostgreSQL's forms where they differ. Names are folded to lower case and
// double-quoted (Jet ignores their letter case); texts compare through the
// case-blind ICU collation the library's setup makes (sql/postgres_jet.sql);
// Jet's operators and VBA functions are the functions of that setup's schema;
// a condition where a value is read is -1/0 and a value where a condition is
// tested is compared with 0; TOP keeps its ties with FETCH FIRST ... WITH
// TIES; Jet's types become PostgreSQL's in definitions.

#include <string>
#include <string_view>

#include "db/sql/jet_sqlite_printer.h"

namespace vesk::db {
// The schema of the library's Jet functions and collation on PostgreSQL.
inline constexpr std::string_view kPostgresJetSchema = "vesk_jet";
// The collation of text columns and text comparisons there: letter case
// ignored, accents (Ё apart from Е) kept.
inline constexpr std::string_view kPostgresJetCollation = "vesk_jet.nocase";
}  // namespace vesk::db

namespace vesk::db::jet {

class PostgresPrinter : public SqlitePrinter {
 public:
  using SqlitePrinter::SqlitePrinter;

  void Print(NodeId id, std::string& out) const override;
  void PrintValue(NodeId id, std::string& out) const override;
  void PrintCondition(NodeId id, std::string& out) const override;
  std::string PrintDelete(const Delete& del) const override;
  std::string PrintCreateTable(const CreateTable& table) const override;

  // A name as PostgreSQL reads it: lower case, between double quotes.
  static void AppendName(std::string_view name, std::string& out);
  // The timestamp literal of an OLE date.
  static std::string DateLiteral(double ole);

 protected:
  void PrintNameToken(const JetToken& token, std::string& out) const override;
  void PrintAliasText(std::string_view name, std::string& out) const override { AppendName(name, out); }
  void PrintCollated(std::string_view sql, std::string& out) const override;
  std::string_view ColumnCollation() const override { return kPostgresJetCollation; }
  std::string_view FunctionPrefix() const override { return "vesk_jet."; }
  std::string DerivedAlias() const override;
  void PrintDirection(OrderTerm::Direction direction, std::string& out) const override;
  void PrintBinary(const ExprNode& node, std::string& out) const override;
  void PrintLike(const ExprNode& node, std::string& out) const override;
  void PrintCall(const ExprNode& node, std::string& out) const override;
  void PrintColumnType(const ColumnType& type, std::string& out) const override;
  void PrintTop(const Select& q, const std::string& items, const std::string& core,
                std::string& out) const override;
  void PrintTable(const TableRef& table, std::string& out) const override;

 private:
  // The node reads as a boolean in PostgreSQL (a comparison, LIKE, AND...).
  bool IsCondition(NodeId id) const;
  // A value joined by '&': as Jet's text of it.
  void PrintText(NodeId id, std::string& out) const;

  mutable int derived_ = 0;  // the subqueries of FROM named so far
};

}  // namespace vesk::db::jet
