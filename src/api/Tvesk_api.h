#pragma once

/// @file
/// The API object: the class family vesk_api, vesk_api_001 .. vesk_api_032. Each
/// class derives from the one before and only adds operations, so a module built
/// against an older class keeps working. Every operation takes the error code
/// first (0 success, 255 failure, a few named codes), catches what happens inside
/// and reports the text through Internal_SetLastError. Bodies live in the
/// subsystems' sources; this header is the facade.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/host_callback.h"
#include "kladr/kladr_state.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/string_list.h"

class TADOQuery;
class TADOConnection;
class TStream;
class TControl;
class TCustomComboBox;
class TComponent;
class TFrame;
class vesk_api_032;
namespace pugi {
class xml_node;  // callers of the XML row operations include <pugixml.hpp>
}
namespace vesk::crypto {
class HashLibraryShare;
}
class TList;
class vesk_api_025;

/// The API object: everything a calculation module asks of the library.
///
/// The class family vesk_api, vesk_api_001 .. vesk_api_032 is one object in 33 layers:
/// each class derives from the one before and only adds operations, so a module built
/// against an older class keeps working with a newer library. The library itself always
/// makes objects of vesk_api_032.
///
/// Error codes: an operation whose first argument is `int& err` sets it to 0 on entry
/// and, when it fails, to 255 or one of the named codes 1 to 8 that its comment lists;
/// the reason is then in LastMessage() and, from vesk_api_001 on, in the log. A failed
/// operation returns a neutral value: "", 0, false or null. "Errors:" in each comment
/// lists the codes it can set; "Errors: none" means it always sets 0, "No error code"
/// that it takes none.
///
/// Ownership: texts, numbers and dates are returned by value. Each comment that returns a
/// pointer says who owns it; lists and streams passed in stay the caller's.
class vesk_api {
 public:
  /// An object for module `moduleId`. Without a parent it stays unconnected until
  /// BuildConnectionString and dbConnect; with one it takes the parent's connection
  /// string, connects and finds the module's metadata version (failures go to the log
  /// only).
  vesk_api(int moduleId, vesk_api* parent);
  vesk_api(const vesk_api&) = delete;
  vesk_api& operator=(const vesk_api&) = delete;
  /// Closes the cursors left open and the connection.
  virtual ~vesk_api();

  /// Records `message` as the last message (LastMessage()); the logging form of
  /// vesk_api_001 also writes the log line.
  virtual void Internal_SetLastError(AnsiString message);

  // Connections and database kinds.
  /// Builds and keeps the connection string for a database kind ("MS SQL 2005", "Access",
  /// "Access2", "DBF", "DBF_MS", "Text_Files", "Oracle", "Oracle1", "PostgreSQL") and sets the dialect;
  /// the next dbConnect uses it. Returns the string (passwords included; the log shows it
  /// masked). Errors: 1 when the kind is not known (the kept string is then empty).
  AnsiString BuildConnectionString(int& err, AnsiString kind, AnsiString server, AnsiString user,
                                   AnsiString password, AnsiString database);
  /// Opens this object's connection with the kept connection string, closing an open one
  /// first. Errors: 255.
  void dbConnect(int& err);
  /// Fills `list` with the databases of the server; one empty line for a kind that keeps
  /// its database in one file. Errors: 255, also (with no message) for a kind that cannot
  /// list databases.
  void dbGetDBList(int& err, TStrings* list);
  /// This object's connection. Errors: none (always 0). The connection is owned by this
  /// object and lives as long as it.
  TADOConnection* dbGetConnection(int& err);

  /// A statement as it reaches the database, with a blank added at each end: date
  /// functions adapted to the dialect and, while substitution is on and the module's
  /// metadata version is known, its dictionary table names given the version's suffix
  /// ("tarif" becomes "tarif_12"). Every statement of the library passes here. No error
  /// code.
  AnsiString dbReplaseSpravochnikTablesInString(AnsiString statement);

  // Cursors and statements.
  /// Makes a cursor on `statement`: read-only (static) when `readOnly` is non-zero, else
  /// editable with optimistic locking; opened when `open` is non-zero. Errors: 255 (the
  /// statement text is in the message). Returns null on failure. The cursor belongs to
  /// this object: give it back with dbCloseCursor; the destructor closes those left open.
  TADOQuery* dbGetCursor(int& err, AnsiString statement, int readOnly, int open);
  /// Closes and frees a cursor of dbGetCursor; null is allowed. The cursor is freed and
  /// unusable afterwards even when closing fails. Errors: 255.
  void dbCloseCursor(int& err, TADOQuery* cursor);
  /// Runs one statement. Returns the number of rows it affected, -1 on failure. Errors:
  /// 255.
  int dbExecuteQuery(int& err, AnsiString statement);
  /// Runs a script whose statements are separated by lines holding only GO; every part
  /// runs even after one failed. Errors: 255 when any part failed.
  void dbExecuteQueryGO(int& err, AnsiString script);
  /// Field `fieldIndex` (from 0) of the first row of `statement` as text, "" when there
  /// is no row. Errors: 255.
  AnsiString dbGetStringFromQuery(int& err, AnsiString statement, int fieldIndex);
  /// Field `fieldIndex` of the first row of `statement` as a boolean, false when there is
  /// no row. Errors: 255.
  bool dbGetBoolFromQuery(int& err, AnsiString statement, int fieldIndex);
  /// Field `fieldIndex` of the first row of `statement` as an integer, 0 when there is no
  /// row. Errors: 255.
  int dbGetIntFromQuery(int& err, AnsiString statement, int fieldIndex);
  /// Field `fieldIndex` of the first row of `statement` as a float, 0 when there is no
  /// row. Errors: 255.
  double dbGetFloatFromQuery(int& err, AnsiString statement, int fieldIndex);
  /// Field `fieldIndex` of the first row of `statement` as a date-time, 0 when there is
  /// no row. Errors: 255.
  TDateTime dbGetDateTimeFromQuery(int& err, AnsiString statement, int fieldIndex);
  /// Moves `cursor` to the first record whose field `fieldName` equals `value` (`exact`
  /// 0: begins with it). Errors: 255, also when no record matches (the cursor then stays
  /// where it was).
  void dbFindRecord(int& err, TADOQuery* cursor, AnsiString fieldName, AnsiString value, int exact);
  /// Reopens `cursor` and returns to the record with the same value in field `fieldIndex`
  /// (a negative index: stays on the first record). Errors: 255.
  void dbRefreshCursor(int& err, TADOQuery* cursor, int fieldIndex);
  /// Reopens `cursor` and returns to the record with the same value in field `fieldName`
  /// (empty: the first field). Errors: 255.
  void dbRefreshCursor(int& err, TADOQuery* cursor, AnsiString fieldName);

  /// Enciphers `text` to the Base64 cipher container, or deciphers such a container, with
  /// the 8-word `key`. Errors: 255 (wrong key, damaged text).
  AnsiString Shifr_Text(int& err, unsigned long* key, AnsiString text, bool encipher);

  // Generators: named counters in _Vesk_Generators_, drawn under a busy flag.
  /// Creates the generator `name` whose first number is `start`, then every `step`.
  /// Errors: 2 when it exists already, 255.
  void dbCreateGenerator(int& err, AnsiString name, long start, long step);
  /// The next number of generator `name`, unique across workstations; a missing generator
  /// is created from 1 by 1. Errors: 255 (0 is returned).
  int dbGenerateId(int& err, AnsiString name);
  /// The same draw; `created` tells whether this draw made the generator (of processes
  /// that draw from a new generator at once, exactly one is told so). Errors: 255.
  int dbGenerateId(int& err, AnsiString name, bool& created);
  /// Deletes the generator `name` (nothing happens when it is missing). Errors: 255.
  void dbDeleteGenerator(int& err, AnsiString name);

  // File store: whole files as rows of _Vesk_File_Store_.
  /// Stores the disk file `fileName` (its name without folder) as a new file (`id` 0) or
  /// over the stored file `id`; `system` files are only marked deleted by
  /// dbDeleteFileFromStore. Returns the id. Errors: 255; the id is still returned once it
  /// was chosen.
  long dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system);
  /// The stored name of file `id`, "" when there is none. Errors: 255.
  AnsiString dbGetFileNameInStore(int& err, long id);
  /// Writes stored file `id` to the file `path` (`pathIsFile`), or under its stored name
  /// into the folder `path` (made when missing; a link in its place is refused). Errors:
  /// 255, also when there is no such file.
  void dbSaveFileFromStore(int& err, long id, AnsiString path, bool pathIsFile);
  /// Writes stored file `id` into `target` at its position. Errors: 255, also when there
  /// is no such file or no stream.
  void dbSaveFileFromStore(int& err, long id, TStream* target);
  /// Deletes stored file `id`: a system file is marked deleted, any other row is removed.
  /// Errors: 255.
  void dbDeleteFileFromStore(int& err, long id);

  /// Enables or disables a control and every control inside it owned by the same form or
  /// frame. Errors: 255.
  void Comp_Enable_Disable(int& err, TControl* control, bool enabled);

  // Metadata registry and scripts.
  /// Registers `table` and its columns from its live structure under this object's
  /// metadata version (only adds); `calcIdColumn` names the column holding the calc id,
  /// `isDictionary` marks a dictionary table. Errors: 255.
  void Internal_Generate_Simple_Meta_Data(int& err, AnsiString table, AnsiString calcIdColumn, bool isDictionary);
  /// Fills `script` (emptied first) with the statements that create `table` on another
  /// database, one per entry. Returns "" or, on a column of an unsupported type, its
  /// name. Errors: 255.
  AnsiString Internal_Generate_Create_Table_Script(int& err, AnsiString table, TStringList* script);
  /// Fills `script` (emptied first) with one INSERT statement per row of `table`. Returns
  /// "" or, on a column of an unsupported type, its name. Errors: 255.
  AnsiString Internal_Generate_Insert_Data_Table_Script(int& err, AnsiString table, TStringList* script);
  /// With `toText`, the `*size` bytes of `*buffer` as Base64 in `*text`; otherwise
  /// `*text` decoded into a new array in `*buffer` and its length in `*size`. The caller
  /// owns the new array and frees it with delete[]. Errors: 255 (null arguments, text
  /// that is not Base64).
  void Internal_String2Buff(int& err, AnsiString* text, unsigned char** buffer, long* size, bool toText);

  // Not in the Windows workstation's interface: conveniences for hosts and tests.
  /// The class of the object: 0 for vesk_api, N for vesk_api_0NN.
  int ClassLevel() const { return class_level_; }       ///< 0 for vesk_api, N for vesk_api_0NN
  /// The text of the last failure or log message ("" after construction).
  const AnsiString& LastMessage() const { return last_message_; }
  /// The database dialect of the connection string (0 none).
  int DbDialect() const { return db_dialect_; }
  /// The kept connection string.
  const AnsiString& ConnectionString() const { return connection_string_; }
  /// The number of cursors of dbGetCursor not yet closed.
  int OpenCursorCount() const { return static_cast<int>(cursors_.size()); }
  /// Sets the connection string and dialect directly, as the library does for the
  /// auxiliary objects it makes (an ODBC string, a file anywhere on disk). Takes effect
  /// at the next dbConnect.
  void SetConnectionString(AnsiString connectionString, int dialect) {
    connection_string_ = std::move(connectionString);
    db_dialect_ = dialect;
  }

 protected:
  // Reports a message the way the object's class does; used where the virtual
  // call would not reach the override (inside the base destructor).
  void ReportByClass(const AnsiString& message);
  // Writes one log line to the log list and, in debug mode, the debug file.
  void WriteLogLine(const AnsiString& message);
  // Reloads the preloaded metadata after the registry changed (vesk_api_002 and later).
  virtual void ReloadPreloadedMetaData() {}

  // The variable lookup behind vrGetVariable, reachable from the base class
  // because dbConnect reads the logging switch with it.
  AnsiString ReadVariable(int& err, const AnsiString& name, int moduleId, int productId, int partnerId,
                          int rabMestoId, int kategoriyaId, int metaDataId);

  // Create-if-missing: runs the probe and, when it fails (or when forced), the
  // creation (one statement, or a GO script). Returns false only when a
  // one-statement creation failed.
  bool EnsureTable(std::string_view probe, const std::string& creation, bool isScript, bool force = false);

  template <class T>
  T ReadTypedValue(int& err, const AnsiString& statement, int fieldIndex, T failValue);

  // The one shape of an operation: the error code set to 0, the body, and one
  // exit that turns what the body throws into 255 with the failure's text
  // (after the form's prefix) in the log and `failValue` as the result.
  // Operations that address the internal tables by their stored names take
  // kStoredNames: the dictionary table-name substitution is off for the call.
  // Defined in api/api_call.h.
  enum class TableNames { Substituted, Stored };
  struct OperationForm {
    TableNames names;
    std::string_view failurePrefix;
  };
  static constexpr OperationForm kStoredNames{TableNames::Stored, {}};
  template <class R, class Body>
  R Operation(int& err, OperationForm form, R failValue, Body&& body);
  template <class Body>
  void Operation(int& err, OperationForm form, Body&& body);
  template <class R, class Body>
    requires(!std::is_same_v<R, OperationForm>)
  R Operation(int& err, R failValue, Body&& body) {
    return Operation(err, OperationForm{}, std::move(failValue), std::forward<Body>(body));
  }
  template <class Body>
  void Operation(int& err, Body&& body) {
    Operation(err, OperationForm{}, std::forward<Body>(body));
  }

  // Switches the dictionary table-name substitution off for a scope and
  // restores the previous value on every way out.
  class SubstitutionOff {
   public:
    explicit SubstitutionOff(vesk_api& api) : api_(api), saved_(api.substitution_) { api.substitution_ = false; }
    ~SubstitutionOff() { api_.substitution_ = saved_; }
    SubstitutionOff(const SubstitutionOff&) = delete;
    SubstitutionOff& operator=(const SubstitutionOff&) = delete;

   private:
    vesk_api& api_;
    bool saved_;
  };

  bool substitution_ = true;
  AnsiString last_message_;
  int meta_data_id_ = 0;
  int module_id_ = 0;
  std::vector<TADOQuery*> cursors_;
  AnsiString connection_string_;
  std::unique_ptr<TADOConnection> connection_;
  int db_dialect_ = 0;

  // Kept here rather than in the classes that introduce them, so the base
  // destructor's messages still reach the log after the derived parts are gone.
  int class_level_ = 0;
  bool debug_mode_ = false;
  TStringList* log_list_ = nullptr;
  // The preloaded metadata tables cursor of vesk_api_002 and later, which the
  // statement rewriting of the base class reads.
  TADOQuery* meta_tables_cursor_ = nullptr;
  // The dictionary table names of that cursor for the rewriting, read once.
  std::vector<std::string> dictionary_names_;
  const TADOQuery* dictionary_names_of_ = nullptr;
};

/// Adds the log, the working folder, variables, memos, simple dictionaries, QuickReport
/// and Excel print forms, DBF import and the error/warning handler.
class vesk_api_001 : public vesk_api {
 public:
  /// As vesk_api(int, vesk_api*); `debugMode` keeps the working folder and writes the
  /// debug log file.
  vesk_api_001(int moduleId, vesk_api_001* parent, bool debugMode);
  ~vesk_api_001() override;

  /// An amount in Russian words in roubles ("Одна тысяча двести тридцать четыре рубля 56
  /// копеек"): `withFraction` adds the kopecks as two digits and their word,
  /// `allCapitals` upper-cases the whole text (else only its first letter). "" for 0,
  /// negative amounts and 10^12 or more. No error code.
  AnsiString Summa_Propisyu(double amount, bool withFraction, bool allCapitals);

  /// Records the last message and writes it as a log line.
  void Internal_SetLastError(AnsiString message) override;

  /// The module id of this object. Errors: none.
  int dbGetCurrentModuleID(int& err);
  /// The id of the module's metadata version, 0 when none was found. Errors: none.
  int dbGetCurrentMetaDataID(int& err);
  /// The workplace id: always 0. Errors: none.
  int dbGetCurrentRabMestoID(int& err);
  /// The category id of the module's product. Errors: 255.
  int dbGetCurrentKategoriyaID(int& err);

  /// `text` ready to stand between two single quotes of a statement. Errors: none.
  AnsiString Internal_Prepare_SQL_Text(int& err, AnsiString text);
  /// A date text as the dialect's SQL date expression, "NULL" for an empty text; `unused`
  /// is ignored. Errors: 255 when the text is not a date ("NULL" is returned).
  AnsiString Internal_Convert_Date_To_SQL(int& err, AnsiString dateText, bool unused);

  /// Creates the simple dictionary tables when missing (always with `force`). No error
  /// code.
  void Internal_SimpleDic_CheckAndCreateShema(bool force);
  /// Creates the QuickReport settings table when missing (always with `force`). No error
  /// code.
  void Internal_QR_Form_CheckAndCreateShema(bool force);

  // QuickReport forms: `form` is the report form's vesk::print::QrReportForm
  // (vesk::qt::QrReportForm adapts a Qt widget); it stays the caller's.
  /// Applies the user's stored field settings to the report form `form` before it prints.
  /// Errors: 255.
  void QR_Form_Prepare(int& err, void* form, AnsiString formName);
  /// Lets the user edit the field settings of `form` in the settings window and stores
  /// them. Errors: 255.
  void QR_Form_Setup(int& err, void* form, AnsiString formName);

  // Variables: named texts in _Vesk_Variables_, keyed by the name and six scope
  // ids (module, product, partner, workplace, category, metadata version; 0 for
  // none, all six 0 for a global variable). Scopes do not inherit.
  /// The value of variable `name` for the context, "" when it is not set. Errors: 255.
  AnsiString vrGetVariable(int& err, AnsiString name, int moduleId, int productId, int partnerId,
                           int rabMestoId, int kategoriyaId, int metaDataId);
  /// Sets variable `name` for the context. Errors: 255.
  void vrSetVariable(int& err, AnsiString name, AnsiString value, int moduleId, int productId, int partnerId,
                     int rabMestoId, int kategoriyaId, int metaDataId);
  /// Sets variable `name` for this module. Errors: 255.
  void vrSetVariableCurModule(int& err, AnsiString name, AnsiString value);
  /// Variable `name` of this module. Errors: 255.
  AnsiString vrGetVariableCurModule(int& err, AnsiString name);
  /// Sets variable `name` for the module's product. Errors: 255.
  void vrSetVariableCurProduct(int& err, AnsiString name, AnsiString value);
  /// Variable `name` of the module's product. Errors: 255.
  AnsiString vrGetVariableCurProduct(int& err, AnsiString name);
  /// Sets variable `name` for the module's partner. Errors: 255.
  void vrSetVariableCurPartner(int& err, AnsiString name, AnsiString value);
  /// Variable `name` of the module's partner. Errors: 255.
  AnsiString vrGetVariableCurPartner(int& err, AnsiString name);
  /// Sets variable `name` for the module's product and partner. Errors: 255.
  void vrSetVariableCurProductPartner(int& err, AnsiString name, AnsiString value);
  /// Variable `name` of the module's product and partner. Errors: 255.
  AnsiString vrGetVariableCurProductPartner(int& err, AnsiString name);

  /// Reads (`read`) memo `memoId` of memo table `table` into `text`, or writes `text` to
  /// it; writing with `memoId` 0 or below makes a new memo and sets `memoId`. The table
  /// is made on first use. Texts of any length are kept as rows of 255 characters.
  /// Errors: 255.
  void dbReadWriteInternalMemo(int& err, AnsiString& text, int& memoId, bool read, AnsiString table);

  /// The product id of this module. Errors: 255.
  int dbGetCurrentProductID(int& err);
  /// The partner id of this module. Errors: 255.
  int dbGetCurrentPartnerID(int& err);

  using vesk_api::dbAddUpdateFileToStore;
  /// Stores `stream` (from its beginning) or, when it is null, the disk file `fileName`
  /// under the name `fileName`: a new file for `id` 0, else over file `id` (a positive id
  /// without a row makes that row). Returns the id, 0 on failure. Errors: 255. The stream
  /// stays the caller's.
  long dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system, TStream* stream);

  // Simple dictionaries: named lists of texts grouped by namespace.
  /// Adds the catalog `name` to `nameSpace`; returns its id. Errors: 4 when it exists
  /// already (its id is returned), 255.
  int dbSimpleDic_AddDicCatalog(int& err, AnsiString name, AnsiString nameSpace);
  /// Renames catalog `catalogId` of `nameSpace`. Errors: 255, also when there is no such
  /// catalog.
  void dbSimpleDic_UpdateDicCatalog(int& err, AnsiString newName, int catalogId, AnsiString nameSpace);
  /// Marks catalog `catalogId` of `nameSpace` deleted. Errors: 255, also when there is no
  /// such catalog.
  void dbSimpleDic_DeleteDicCatalog(int& err, int catalogId, AnsiString nameSpace);
  /// The id of catalog `name` of `nameSpace`, 0 when there is none. Errors: 255.
  int dbSimpleDic_GetCatalogId(int& err, AnsiString name, AnsiString nameSpace);
  /// Name and namespace of catalog `catalogId` (left as given when there is none).
  /// Errors: 255.
  void dbSimpleDic_GetCatalogData(int& err, int catalogId, AnsiString& name, AnsiString& nameSpace);
  /// Whether `nameSpace` holds a catalog that is not deleted. Errors: 255.
  bool dbSimpleDic_CheckNameSpaceExists(int& err, AnsiString nameSpace);
  /// Adds `text` with `link` to catalog `catalogId`; returns the value's id. Errors: 3
  /// when `checkDuplicates` found the value (its id is returned), 255.
  int dbSimpleDic_AddValue(int& err, AnsiString text, int catalogId, int link, bool checkDuplicates);
  /// Changes the text of value `valueId`. Errors: 255, also when there is no such value.
  void dbSimpleDic_UpdateValue(int& err, AnsiString newText, int valueId);
  /// Marks value `valueId` deleted. Errors: 255, also when there is no such value.
  void dbSimpleDic_DeleteValue(int& err, int valueId);
  /// The id of `text` with `link` in catalog `catalogId`, 0 when there is none. Errors:
  /// 255.
  int dbSimpleDic_GetValueId(int& err, int catalogId, AnsiString text, int link);
  /// The text of value `valueId`, "" when there is none. Errors: 255.
  AnsiString dbSimpleDic_GetValue(int& err, int valueId);
  /// Link value that lists the values of every link.
  static constexpr int kAnySimpleDicLink = -2147483647;
  /// A read-only cursor on the values of catalog `catalogId` with `link`
  /// (kAnySimpleDicLink: any), by text, the deleted value `keepValueId` included. Errors:
  /// 255. Owned by this object like a cursor of dbGetCursor: close it with dbCloseCursor.
  TADOQuery* dbSimpleDic_GetQuery(int& err, int catalogId, int keepValueId, int link);

  /// One copy of the embedded database file a day in `folder`, the oldest removed beyond
  /// `keep` copies; nothing for `keep` 0 or below. Errors: 255, also for a kind without a
  /// database file.
  void dbDoDayBackUpCopy(int& err, AnsiString folder, int keep);

  /// Imports the DBF tables of `folder` (all of them when `table` is empty) as dictionary
  /// tables of the module's metadata version. Errors: 255.
  void Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table);
  /// Raises (or, with an empty `message`, clears) an error or warning of a calc through
  /// the host's Err_Warn_Handler; clearing passes an empty `secondText` and `flag` true,
  /// what the rest means is the host's. Errors: 255 without a target object, 5 without a
  /// handler.
  void Raise_Error_Warning(int& err, void* target, void* second, AnsiString message, AnsiString secondText,
                           bool flag);
  /// The host's error/warning handler; installed and cleared by the host.
  ErrWarnHandler Err_Warn_Handler;
  // Excel print forms: field markers ##table#column# of a workbook template
  // replaced by the calculation's values.
  /// `text` with every field marker replaced by the values of calc `calcId` (`formula`:
  /// double quotes in the values doubled, for a cell formula). No error code: failures go
  /// to the log.
  AnsiString ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula);
  /// The value of calc `calcId` for one marker, "" on failure (logged). No error code.
  AnsiString Zamena1polya_excel(AnsiString marker, int calcId);
  /// Prints the Excel form `formName` for calc `calcId`, scanning the whole template for
  /// markers. Errors: 255.
  void Excel_PrintForm(int& err, AnsiString formName, int calcId);

  // Not in the Windows workstation's interface.
  /// This object's working folder.
  const AnsiString& WorkingFolder() const { return working_folder_; }
  /// Whether the object was made in debug mode.
  bool DebugMode() const { return debug_mode_; }

 protected:
  // The import behind both Internal_Load_Dics_From_DBF: the tables go to
  // `target` under prefix + name, registered as module dictionaries
  // (dictionaryId 0) or as tables of that global dictionary; `bulk` lets an
  // embedded target read the file by one INSERT ... SELECT.
  void ImportDbfFolder(int& err, const AnsiString& folder, const AnsiString& table, const AnsiString& prefix,
                       vesk_api& target, int dictionaryId, bool msDriver, bool bulk);

  AnsiString working_folder_;
  // Row positions of NEXT_ROW: table part as written and the records passed.
  std::vector<std::pair<AnsiString, int>> excel_row_positions_;
  // The path of a form's template unpacked into the working folder (an
  // existing file is kept in debug mode).
  AnsiString UnpackExcelTemplate(int fileId);
};

/// Adds the preloaded metadata, stream ciphers and archives, row copies, XML row exchange
/// and Excel print forms from masks.
class vesk_api_002 : public vesk_api_001 {
 public:
  /// As vesk_api_001; a child object also preloads its metadata version's tables and
  /// columns.
  vesk_api_002(int moduleId, vesk_api_002* parent, bool debugMode);
  ~vesk_api_002() override;

  using vesk_api_001::Summa_Propisyu;
  /// An amount in Russian words in `currency` (0 roubles, 1 US dollars, 2 euro). No error
  /// code.
  AnsiString Summa_Propisyu(double amount, bool withFraction, bool allCapitals, int currency);

  /// Enciphers or deciphers the whole of `source` into `target` with the 8-word `key`.
  /// Both streams stay the caller's. Errors: 255 (a wrong key or damaged data: `target`
  /// still receives the bytes).
  void Shifr_Stream(int& err, unsigned long* key, TStream* source, TStream* target, bool encipher);

  /// Packs the whole stream into the archive file as its one entry (replacing the
  /// archive), or unpacks the entry into the stream at its position. The entry is
  /// enciphered with WinZip AES-256 under `password`; an empty one only compresses.
  /// Errors: 255.
  void FlexCompress_Streams(int& err, TStream* stream, AnsiString archive, AnsiString password, bool pack);

  /// Copies the row with key sourceId onto the row with key targetId of the same table
  /// (inserting it when missing). Errors: 255.
  void dbCopyRowInTable(int& err, AnsiString table, AnsiString keyColumn, int sourceId, int targetId);

  /// Waits (bounded, VESK_INSERT_WAIT_MS) until a freshly inserted row is visible. No
  /// error code.
  void Internal_Wait_For_Insert_Row(AnsiString table, AnsiString keyColumn, int keyValue);

  /// The cursor's current row as child elements of `element`, one per field the filter
  /// takes, its text the value's text on this workstation. Filter: "#"-separated names,
  /// EXCLUDE inverts, empty takes every field. Errors: 255.
  void XML_Save_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter);
  /// The values of the child elements of `element` into the cursor's current row (the
  /// same filter). Errors: 255.
  void XML_Load_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter);
  /// Remembers calc `calcId` of this metadata version for On_Meta_Data_Row_Paste (in two
  /// global variables). Errors: none.
  void On_Meta_Data_Row_Copy(int& err, int calcId);
  /// Pastes the remembered calc's values into calc `calcId`, column by column of the same
  /// logical name, across metadata versions. Errors: 255, also when nothing was copied.
  void On_Meta_Data_Row_Paste(int& err, int calcId);
  // Excel print forms from a mask of the template's marker cells, kept in
  // _Vesk_Excel_Forms_Masks_ and rebuilt when the template changed.
  /// `text` with every field marker replaced by the values of calc `calcId`. No error
  /// code: failures go to the log.
  AnsiString ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula);
  /// The value of calc `calcId` for one marker, "" on failure (logged). No error code.
  AnsiString Zamena1polya_excel(AnsiString marker, int calcId);
  using vesk_api_001::Excel_PrintForm;
  /// Prints the Excel form `formName` for calc `calcId` from its mask (`show`: shows the
  /// filled workbook instead); when that fails, the full-scan print of vesk_api_001 runs.
  /// Errors: 255.
  void Excel_PrintForm(int& err, AnsiString formName, int calcId, bool show);
  /// Builds and stores the mask of form `formName` of metadata version `metaDataId`.
  /// Errors: 255.
  void Excel_Generate_PrintFrom_Mask(int& err, AnsiString formName, int metaDataId);
  /// The file store id of Excel form `formName`, 0 when there is none. No error code.
  int Internal_Get_Excel_Form_File_Id_By_Name(AnsiString formName);
  /// The file store id of additional file `fileName`, 0 when there is none. No error
  /// code.
  int Internal_Get_Additional_File_Id_By_Name(AnsiString fileName);

 protected:
  // Preloaded metadata: the tables cursor lives in the base (see there); the
  // columns cursors by table id.
  std::map<int, TADOQuery*> meta_columns_cursors_;
  std::map<int, TADOQuery*> excel_cursors_;

  // Opens and closes the preloaded metadata cursors (construction, refresh,
  // destruction).
  void LoadPreloadedMetaData();
  void ClosePreloadedMetaData();
  void ReloadPreloadedMetaData() override;
};

/// Adds the link to the host: host commands through the host callback.
class vesk_api_003 : public vesk_api_002 {
 public:
  /// As vesk_api_002, with the host's callback and object; both are kept only when both
  /// are given.
  vesk_api_003(int moduleId, vesk_api_003* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_003() override;

  /// Sends host command `command`; the host runs it synchronously and answers through p1,
  /// the caller's answer text ("Error" marks a failure); p2 is the payload
  /// (api/host_commands.h). Both stay the caller's. Errors: 255 without a host link or
  /// when the host threw.
  void Universal_Func(int& err, AnsiString command, void* p1, void* p2);
  /// Asks the host to close the module. Errors: 255.
  void Module_Close_Me(int& err);
  /// Asks the host to refresh its main grid. Errors: 255.
  void Module_Refresh_Main_Grid(int& err);

 protected:
  HostCallback host_callback_;
  Module_Work* host_object_ = nullptr;
};

/// Adds KLADR address lookups and the address form, context names and index scripts.
class vesk_api_004 : public vesk_api_003 {
 public:
  /// As vesk_api_003.
  vesk_api_004(int moduleId, vesk_api_004* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_004() override;

  /// Field `fieldIndex` of the first row of `statement` as a long, 0 when there is no
  /// row. Errors: 255.
  long dbGetLongFromQuery(int& err, AnsiString statement, int fieldIndex);

  /// Fills `script` (emptied first) with the drop and create statements of the indexes of
  /// `table`. Errors: 255.
  void Internal_Generate_Indexes_Table_Script(int& err, AnsiString table, TStringList* script);

  // Names of the module's context.
  /// The name of the module's product. Errors: 255.
  AnsiString dbGetCurrentProduct(int& err);
  /// The name of the module's partner. Errors: 255.
  AnsiString dbGetCurrentPartner(int& err);
  /// The name of the current workplace. Errors: 255.
  AnsiString dbGetCurrentRabMesto(int& err);
  /// The prefix of the current workplace. Errors: 255.
  AnsiString dbGetCurrentRabMestoPrefix(int& err);
  /// The name of the product's category. Errors: 255.
  AnsiString dbGetCurrentKategoriya(int& err);

  using vesk_api_001::Internal_Load_Dics_From_DBF;
  /// Imports DBF tables under `prefix`_name, into the named global dictionary (module
  /// dictionaries when empty), through the "DBF_MS" kind when asked. Errors: 255.
  void Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table, AnsiString prefix,
                                   AnsiString dictionary, bool msDriver);

  // KLADR lookups: read-only queries on the five tables of the global
  // dictionary "КЛАДР", through the KLADR connection. Every lookup initializes
  // first and answers code 6 while the tables are not found. A level below 0
  // is computed from the code. Codes are padded to the level.
  /// Finds the KLADR tables of global dictionary `dictionary` and connects to its
  /// database; a failure other than the connection is final for this object. Errors: 255.
  void KLADR_Init(int& err, AnsiString dictionary);
  /// `code` padded or cut to `level`, "" without KLADR tables. No error code.
  AnsiString Internal_KLADR_Code_By_Level(AnsiString code, int level);
  /// The level of `code`: that of its deepest non-zero part, 0 for an empty or all-zero
  /// code. Errors: 6, 255.
  int KLADR_Get_Level(int& err, AnsiString code);
  /// Fills `names` and `codes` with the children of the object `code` of `level` (0 to
  /// 4): "Нет" with the parent's code first, then one display text (with the abbreviation
  /// when `withSocr`) and CODE per row, by name. Errors: 6, 255.
  void KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr);
  /// The name of the object `code` of `level`, "Нет" when there is none. Errors: 6, 255.
  AnsiString KLADR_Get_Name(int& err, AnsiString code, int level);
  /// The abbreviation of the object's type (`fullName`: the full type name). Errors: 6,
  /// 255.
  AnsiString KLADR_Get_Socr(int& err, AnsiString code, int level, bool fullName);
  /// The postal index of the object `code` of `level`. Errors: 6, 255.
  AnsiString KLADR_Get_Index(int& err, AnsiString code, int level);
  /// The CODE of the DOMA row whose house list holds `house` on the street, "" when none.
  /// Errors: 6, 255.
  AnsiString KLADR_Get_Dom_Code(int& err, AnsiString streetCode, AnsiString house);
  /// A separated address list as one printable line; needs no KLADR tables. Errors: 255;
  /// 6 when the tables are not open (the line is still returned).
  AnsiString KLADR_Get_Print_Address_By_Separated(int& err, TStrings* address);

  // Not in the Windows workstation's interface: what the address form reads.
  /// The KLADR state record of this object.
  const vesk::kladr::KladrStateRecord& KladrState() const { return kladr_; }
  /// The object every KLADR query runs through: this one, or the one on the separate
  /// KLADR database file, owned by this object.
  vesk_api_004& KladrConnection();
  /// The list behind both KLADR_Get_Lists; `filter` is a LIKE prefix of the name ("%" and
  /// "_" keep their wildcard meaning), empty for none. Errors: 6, 255.
  void KladrLists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr,
                  AnsiString filter);

  /// The address form "КЛАДР" on a separated address list: rewritten on "Ок", and
  /// "Кнопка" set to "Ок" or "Отмена"; `owner` may be null. Errors: 6 without the KLADR
  /// tables (the form then takes a free-text address), 255.
  void KLADR_Visual_Get_Separated_Address(int& err, TComponent* owner, TStrings* address, bool allowNonResident);
  /// Every abbreviation (SCNAME) of the KLADR abbreviations table, in table order.
  /// Errors: 6, 255.
  std::vector<AnsiString> KladrAbbreviations(int& err);

 protected:
  // The API object of a global dictionary (see glDic_Get_API).
  vesk_api_004* OpenGlobalDicApi(int& err, const AnsiString& name);
  // A connected API object of the newest class on the dictionary database
  // `file` of the system folder; null when this object serves (no file, or
  // not the embedded kind) or, with err set, when connecting fails.
  std::unique_ptr<vesk_api_032> ConnectDicDatabase(int& err, const AnsiString& file);

  // The KLADR prologue: initializes, and sets err to 6 and returns false
  // while the tables are not found.
  bool KladrReady(int& err);
  // Replaces a negative level by the code's; false with err set on failure.
  bool ResolveKladrLevel(int& err, const AnsiString& code, int& level);
  // A read-only cursor through the KLADR connection (the caller closes it on
  // that object); null with err and the last message set on failure.
  TADOQuery* KladrCursor(int& err, const AnsiString& statement);
  // The column of a one-value KLADR query, "Нет" when empty.
  AnsiString KladrValue(int& err, const AnsiString& statement, const char* column);
  // The shape of the name, abbreviation and index lookups: the level resolved
  // and checked below `limit`, the table chosen by level (KLADR, STREET,
  // DOMA) and the statement built from it and the quoted padded code.
  using KladrStatement = std::function<std::string(const std::string& table, const std::string& quotedCode, int level)>;
  AnsiString KladrObjectValue(int& err, const AnsiString& code, int level, int limit, const KladrStatement& statement,
                              const char* column);

  vesk::kladr::KladrStateRecord kladr_;
  std::unique_ptr<vesk_api_032> kladr_api_;

  // API objects made for global dictionaries, destroyed with this object.
  std::vector<std::unique_ptr<vesk_api>> child_apis_;
};

/// Adds transliteration, FastReport forms, the host's grid and button, and global
/// dictionaries.
class vesk_api_005 : public vesk_api_004 {
 public:
  /// As vesk_api_004.
  vesk_api_005(int moduleId, vesk_api_005* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_005() override;

  /// `text` transliterated from Cyrillic to Latin letters, or back with
  /// `latinToCyrillic`. Errors: 255.
  AnsiString Translit_Text(int& err, AnsiString text, bool latinToCyrillic);

  /// Asks the host to press its button named `button`. Errors: 255.
  void Application_Press_Button(int& err, AnsiString button);
  /// Inserts an empty calculation of the module; returns its calc id. Errors: 255.
  long dbInsert_Empty_Calc(int& err);
  /// The calc id of the host grid's current row. Errors: 255.
  long dbGet_Main_Grid_Current_CalcID(int& err);

  // FastReport forms: templates of _vesk_fast_reports_forms_ in the file store,
  // laid out over the caller's query (the dataset "UserData") by the installed
  // report engine; queries and owners stay the caller's.
  /// Opens the designer on form `formName`; returns when its window closes. Its Save
  /// stores the template (the first one of a form as "ORX5Report.fr3", linked to the
  /// form's row). A null owner means the host's main window. Errors: 255, also without
  /// windows or without a report engine.
  void FastReport_Design(int& err, AnsiString formName, TADOQuery* query, TComponent* owner);
  /// Prints form `formName` (`preview`: in the preview window, whose Print button
  /// prints). Errors: 255, also without a report engine or, for a preview, without
  /// windows.
  void FastReport_Print(int& err, AnsiString formName, TADOQuery* query, TComponent* owner, bool preview);
  /// Exports form `formName` to `fileName` in `format` ("PDF", "ODT", ...). Errors: 255.
  void FastReport_Export(int& err, AnsiString formName, TADOQuery* query, AnsiString format, TComponent* owner,
                         AnsiString fileName);
  /// The file store id of form `formName`'s template, 0 when there is none. No error
  /// code.
  int Internal_Get_FastReport_Form_File_Id_By_Name(AnsiString formName);

  /// The API object through which the global dictionary `name` is reached: this object
  /// when it lives in the main database, else an object on its own database file, owned
  /// by this object. Null when it is not registered; `err` is then left as given. Errors:
  /// 255 when its database cannot be connected.
  vesk_api_005* glDic_Get_API(int& err, AnsiString name);

 protected:
  TStringList translit_cyrillic_;
  TStringList translit_latin_;
};

/// Adds the host's main form, SOAP requests and the contract request form.
class vesk_api_006 : public vesk_api_005 {
 public:
  /// As vesk_api_005.
  vesk_api_006(int moduleId, vesk_api_006* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_006() override;

  /// The host's main form, owned by the host; null when the host has none to give.
  /// Errors: 255.
  class TForm* Get_Main_Form_ptr(int& err);

  /// The answer of the ORX5 SOAP server to `request`, sent through the host. Errors: 255.
  AnsiString Get_Data_From_ORX5_SOAP_Server(int& err, AnsiString request);
  /// The contract request dialog; returns the request text the user made. Errors: 255,
  /// also when cancelled or without windows.
  AnsiString Get_Data_From_ARM_Form(int& err, TComponent* owner);
};

/// Adds combo box filling, rounding, empty global dictionaries and the host grid's
/// current calc.
class vesk_api_007 : public vesk_api_006 {
 public:
  /// As vesk_api_006.
  vesk_api_007(int moduleId, vesk_api_007* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_007() override;

  /// Asks the host to refresh its grid and make calc `calcId` current. Errors: 255.
  void dbSet_Main_Grid_Current_CalcID(int& err, long calcId);

  /// Registers the global dictionary `name`; on the embedded kind with its own empty
  /// database file `fileName` in the system folder. Errors: 255, also when it exists
  /// already.
  void glDic_Create_Empty_DB(int& err, AnsiString name, AnsiString fileName);

  /// Writes to `file` a source template of update statements for one row of `table`.
  /// Returns "" or, on a column of an unsupported type, its name. Errors: 255.
  AnsiString Internal_Generate_CPPBuilder_Update_Row_Script(int& err, AnsiString table, AnsiString file);

  /// `value` rounded to two decimals, halves away from zero. No error code (0 for NaN or
  /// infinity, logged).
  double Round(double value);

  // Combo boxes refilled from a cursor or a statement, keeping the selected text.
  /// Fills `combo` with the `nameColumn` texts of the cursor's rows and their `keyColumn`
  /// integers. Errors: 255.
  void Fill_ComboBox_Int(int& err, TCustomComboBox* combo, TADOQuery* cursor, AnsiString keyColumn,
                         AnsiString nameColumn);
  /// The same from a read-only cursor on `statement`. Errors: 255.
  void Fill_ComboBox_Int(int& err, TCustomComboBox* combo, AnsiString statement, AnsiString keyColumn,
                         AnsiString nameColumn);
  /// Fills `combo` with the `nameColumn` texts and `keys` with the `keyColumn` texts,
  /// line for line. Errors: 255.
  void Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, TADOQuery* cursor,
                          AnsiString keyColumn, AnsiString nameColumn);
  /// The same from a read-only cursor on `statement`. Errors: 255.
  void Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, AnsiString statement,
                          AnsiString keyColumn, AnsiString nameColumn);
};

/// Adds unique ids of a table column, the internal cipher key and the DWR database.
class vesk_api_008 : public vesk_api_007 {
 public:
  /// As vesk_api_007.
  vesk_api_008(int moduleId, vesk_api_008* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_008() override;

  /// The next number of generator `table` not yet used in `column` of `table`. Errors:
  /// 255.
  int dbGenerateUniqueId(int& err, AnsiString table, AnsiString column);
  /// Writes the library's internal 8-word cipher key into `key` (null: nothing). No error
  /// code.
  void Shifr_Init_Internal_API_Key(unsigned long* key);

  /// The API object of the corporate DWR database, made on first use (or anew with
  /// `reconnect`) and owned by this object. Errors: 255 (null is returned).
  vesk_api_008* glDic_Get_DWR_API(int& err, bool reconnect);

 protected:
  std::unique_ptr<vesk_api_032> dwr_api_;
};

/// Adds the module versions valid for a product and partner.
class vesk_api_009 : public vesk_api_008 {
 public:
  /// As vesk_api_008.
  vesk_api_009(int moduleId, vesk_api_009* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_009() override;

  /// The module version valid now for a product and partner (0 when none). Errors: 255.
  int Internal_GetActualModuleId(int& err, long productId, long partnerId);
  /// The same by the product's and partner's names. Errors: 255.
  int Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner);
  /// A child API object for the module version valid now, with this object's host link.
  /// This object owns it and frees it with itself. Errors: 255, also when no version is
  /// valid (null is returned).
  vesk_api_032* API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner);
  /// -1, 0 or 1 as version text `a` is lower than, equal to or higher than `b`. A text
  /// with more "."-parts is the greater whatever the values (1.9.1 > 1.10); otherwise the
  /// first differing part decides by its number. No error code.
  int Internal_Compare_Versions(AnsiString a, AnsiString b);

 protected:
  // The dated forms (public from vesk_api_022 on).
  int ActualModuleIdAt(int& err, long productId, long partnerId, TDateTime date);
  int ActualModuleIdByNamesAt(int& err, const AnsiString& product, const AnsiString& partner, TDateTime date);
  vesk_api_032* ActualModuleApiAt(int& err, const AnsiString& product, const AnsiString& partner, TDateTime date);
  // The module id of the newest module version among the statement's rows.
  int ChooseNewestModule(const std::string& statement);
  std::vector<std::unique_ptr<vesk_api>> child_apis_;
};

/// Adds pilot switches.
class vesk_api_010 : public vesk_api_009 {
 public:
  /// As vesk_api_009; a child object loads the pilot list.
  vesk_api_010(int moduleId, vesk_api_010* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_010() override;

  /// The status of pilot `name`: 0 off or unknown, 1 or 2 on. Errors: none.
  int Pilot_Get_Status(int& err, AnsiString name);

 protected:
  TStringList pilot_list_;
};

/// Adds the metadata table-name rewriting and row copies by foreign keys.
class vesk_api_011 : public vesk_api_010 {
 public:
  /// As vesk_api_010.
  vesk_api_011(int moduleId, vesk_api_011* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_011() override;

  /// The same rewriting as dbReplaseSpravochnikTablesInString. No error code.
  AnsiString dbReplaseSpravochnikTableNamesByMeatData(AnsiString statement);

  /// Copies the row whose key columns hold the source values onto the row with the target
  /// values (inserting it when missing). Errors: 255.
  void dbCopyRowInTableByForeignKeys(int& err, AnsiString table, TStringList* keyColumns, TStringList* sourceValues,
                                     TStringList* targetValues);
};

/// Adds the lookup of a calc by its number.
class vesk_api_012 : public vesk_api_011 {
 public:
  /// As vesk_api_011.
  vesk_api_012(int moduleId, vesk_api_012* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_012() override;

  /// The calc id of calculation `number` of workplace `rabMestoId` and product
  /// `productId` (0 or below: the module's); when missing, a new calc when
  /// `createIfMissing`, else 0. Errors: 255, also when several calcs match (the first id
  /// is returned).
  long dbGetOldCalcIdOrGenerateNew(int& err, long number, long rabMestoId, bool createIfMissing, long productId);
};

/// Adds FastReport scaling.
class vesk_api_013 : public vesk_api_012 {
 public:
  /// As vesk_api_012.
  vesk_api_013(int moduleId, vesk_api_013* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_013() override;

  /// Divisors of positions, sizes and fonts for the next FastReport print or export only.
  /// Errors: none.
  void FastReport_Set_Stretch_Koefs(int& err, double ky, double kx);
};

/// Adds FastReport forms over several datasets.
class vesk_api_014 : public vesk_api_013 {
 public:
  /// As vesk_api_013.
  vesk_api_014(int moduleId, vesk_api_014* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_014() override;

  using vesk_api_005::FastReport_Design;
  using vesk_api_005::FastReport_Export;
  using vesk_api_005::FastReport_Print;
  // The same over any number of datasets (TADOQuery*): UserData, UserData_2, ...
  /// The designer over `datasets`. Errors: 255.
  void FastReport_Design(int& err, AnsiString formName, TList* datasets, TComponent* owner);
  /// Prints over `datasets`; a failure is also shown to the user. Errors: 255.
  void FastReport_Print(int& err, AnsiString formName, TList* datasets, TComponent* owner, bool preview);
  /// Exports over `datasets` to `fileName`. Errors: 255.
  void FastReport_Export(int& err, AnsiString formName, TList* datasets, AnsiString format, TComponent* owner,
                         AnsiString fileName);
};

/// Adds the refresh of the preloaded metadata.
class vesk_api_015 : public vesk_api_014 {
 public:
  /// As vesk_api_014.
  vesk_api_015(int moduleId, vesk_api_015* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_015() override;

  /// Reloads the preloaded metadata cursors after the registry changed. No error code.
  void Internal_Refresh_PreLoaded_MetaData();
};

/// Adds the user's adjustments of FastReport and QuickReport forms.
class vesk_api_016 : public vesk_api_015 {
 public:
  /// As vesk_api_015.
  vesk_api_016(int moduleId, vesk_api_016* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_016() override;

  /// The designer with the user's saved adjustments applied; its Save stores every
  /// object's place as the user's adjustments, not the template. Errors: 255.
  void FastReport_Form_Setup(int& err, AnsiString formName, TList* datasets, TComponent* owner);
  /// Removes the user's moved and resized objects of a form; `err` is left as given.
  void FastReport_Delete_Form_Settings(int& err, AnsiString formName);
  /// The id of FastReport form `formName`, 0 when there is none. No error code.
  int Internal_Get_FastReport_Form_Id_By_Name(AnsiString formName);
  /// Removes the user's stored settings of QuickReport form `formName`; `err` is left as
  /// given.
  void QR_Delete_Form_Settings(int& err, AnsiString formName);
};

/// Adds the extended error/warning handler and the error type registry.
class vesk_api_017 : public vesk_api_016 {
 public:
  /// As vesk_api_016; a child object loads the error type list.
  vesk_api_017(int moduleId, vesk_api_017* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_017() override;

  using vesk_api_001::Raise_Error_Warning;
  /// The extended form: the fourth text defaults to the message; reaches
  /// Err_Warn_Handler_Ex. Errors: 255 without a target object, 5 without a handler.
  void Raise_Error_Warning(int& err, void* target, void* second, AnsiString message, AnsiString secondText,
                           bool flag, AnsiString thirdText, AnsiString fourthText, bool secondFlag);
  /// The host's extended error/warning handler; installed and cleared by the host.
  ErrWarnHandlerEx Err_Warn_Handler_Ex;

  /// Reloads the error/warning type names (_vesk_Err_Warn_Types_) and tells the host. No
  /// error code.
  void Internal_Reload_Err_Warn_Types_List();
  /// The id of a type name, registered when new; 0 for "", -1 on failure. No error code.
  int Internal_Get_Err_Warn_Type_ID(AnsiString typeName);

  // The error counts and texts the host keeps per calc; calc <= 0 is the grid's current one.
  /// Whether calc `calcId` has errors of `typeName` (empty: of any type); a failed count
  /// reads as false. Errors: 255 only when the grid's current calc cannot be had.
  bool Err_Is_Calc_Error_By_Type(int& err, AnsiString typeName, long calcId);
  /// The texts of the errors of `typeName` of calc `calcId`. Errors: 255.
  AnsiString Err_Get_Calc_Errors_By_Type(int& err, AnsiString typeName, long calcId);

  // Not in the Windows workstation's interface.
  /// The type_name=id lines of the type list.
  const TStringList& ErrWarnTypesList() const { return err_warn_types_; }

 protected:
  // Fills the type list from the registry (no host command).
  void LoadErrWarnTypes();
  TStringList err_warn_types_;
};

/// Adds questions about a frame's errors and the filtered KLADR list.
class vesk_api_018 : public vesk_api_017 {
 public:
  /// As vesk_api_017.
  vesk_api_018(int moduleId, vesk_api_018* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_018() override;

  // Questions to the host about the errors a frame shows now.
  /// Whether `frame` shows errors of `typeName`. Errors: 255.
  bool Err_Is_Calc_Error_By_Type_RT(int& err, AnsiString typeName, TFrame* frame);
  /// The texts of the errors of `typeName` that `frame` shows. Errors: 255.
  AnsiString Err_Get_Calc_Errors_By_Type_RT(int& err, AnsiString typeName, TFrame* frame);
  /// Asks the host to clear every error and warning of `frame`. Errors: 255.
  void Err_Set_False_All_Errors_Warnings(int& err, TFrame* frame);

  using vesk_api_004::KLADR_Get_Lists;
  /// KLADR_Get_Lists with a name filter: a prefix of the name, letter case ignored; "%"
  /// and "_" typed in it keep their wildcard meaning. Errors: 6, 255.
  void KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr,
                       AnsiString filter);
};

/// Adds the XML hand-off to the running host.
class vesk_api_019 : public vesk_api_018 {
 public:
  /// As vesk_api_018.
  vesk_api_019(int moduleId, vesk_api_019* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_019() override;

  /// Hands the XML file `path` to the user's running host; no host listening is not a
  /// failure (only logged). Errors: 255.
  void Analyse_and_Load_XML_f(int& err, AnsiString path);
  /// Saves `text` as an XML file and hands it to the user's running host. Errors: 255.
  void Analyse_and_Load_XML_x(int& err, AnsiString text);
};

/// Adds running a product's module and the calc copy and paste of the host.
class vesk_api_020 : public vesk_api_019 {
 public:
  /// As vesk_api_019.
  vesk_api_020(int moduleId, vesk_api_020* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_020() override;

  /// Asks the host to run the actual module of `product`; returns the host's value.
  /// Errors: 255.
  std::int32_t Run_Actual_Module_API(int& err, AnsiString product);
  /// Asks the host to copy or paste the whole calc; the host decides what `copyOrPaste`
  /// means. Errors: 255.
  void Calc_User_Copy_Paste(int& err, bool copyOrPaste);
};

/// Adds the Unicode clipboard and document number checks.
class vesk_api_021 : public vesk_api_020 {
 public:
  /// As vesk_api_020.
  vesk_api_021(int moduleId, vesk_api_021* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_021() override;

  /// Puts `text` on the clipboard as Unicode. No error code (failures are logged).
  void ClipboardCopyAsUNICODETEXT(AnsiString text);
  /// The clipboard's Unicode text, "" when none. No error code.
  AnsiString ClipboardPasteAsUNICODETEXT();
  /// Whether `number` is a valid document number of `kind` (1 INN, 2/3 nine characters, 4
  /// code, 5 registration number with `variantFlag`, 6 and 8 bank accounts keyed by
  /// `bankCode`, 7 up to nine characters, 9 SNILS, 10 VIN). `err` is never written; a
  /// check that could not run leaves its text in LastMessage() and returns false.
  bool CheckNumDoc(int& err, int kind, AnsiString number, int variantFlag, AnsiString bankCode);
};

/// Adds file name cleaning and the module versions valid at a date.
class vesk_api_022 : public vesk_api_021 {
 public:
  /// As vesk_api_021.
  vesk_api_022(int moduleId, vesk_api_022* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_022() override;

  /// `name` with every character not allowed in a file name replaced by `replacement`. No
  /// error code.
  AnsiString ReplaceIncorrectSymbolsInFileName(AnsiString name, AnsiString replacement);

  using vesk_api_009::API_Get_Actual_Module_API;
  using vesk_api_009::Internal_GetActualModuleId;
  /// The module version valid at `date` (0 when none). Errors: 255.
  int Internal_GetActualModuleId(int& err, long productId, long partnerId, TDateTime date);
  /// The same by names. Errors: 255.
  int Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner, TDateTime date);
  /// A child API object for the module version valid at `date`; owned by this object.
  /// Errors: 255.
  vesk_api_032* API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner, TDateTime date);
  /// Asks the host to save the current calc and reopen it with the module valid at
  /// `date`. Errors: 255.
  void SaveCalcAndOpenByModuleToDate(int& err, TDateTime date);
};

/// Adds the caller's log list, calc statuses, GOST hashes, SOAP agent data and the
/// default mail program.
class vesk_api_023 : public vesk_api_022 {
 public:
  /// As vesk_api_022; `logList` (may be null) receives every log line and stays the
  /// caller's.
  vesk_api_023(int moduleId, vesk_api_023* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_023() override;

  /// The log list as one text, "" without one. No error code.
  AnsiString Get_Debug_Log_Text();
  /// A new GUID in braces; with `counter` above 0 without braces and with "-" and the
  /// counter of ten digits. "" on failure.
  AnsiString Internal_GetGuidString(int counter);

  /// Sets the status of calc `calcId` by its text. Errors: 255.
  void Raschet_Set_Status_t(int& err, int calcId, AnsiString status);
  /// Sets the status of calc `calcId` by its id. Errors: 255.
  void Raschet_Set_Status_id(int& err, int calcId, int statusId);
  /// The status text of calc `calcId`. Errors: 255.
  AnsiString Raschet_Get_Status_t(int& err, int calcId);
  /// The status id of calc `calcId`. Errors: 255.
  int Raschet_Get_Status_id(int& err, int calcId);
  /// Fills `calcIds` with the calc ids selected in the host's grid. Errors: 255.
  void dbGet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds);

  // GOST R 34.11-94 hashes and the normalisation of text, computed by the
  // plug-in libHash_GOST_R_34_11_94.so.
  /// The hash of `text`. Errors: 255, also without the plug-in.
  WideString GOSTHash(int& err, WideString text);
  /// The hash of an XML text. Errors: 255, also without the plug-in.
  WideString GOSTHashXML(int& err, WideString xml);
  /// Whether the hash an XML text carries is right. Errors: 255, also without the
  /// plug-in.
  bool GOSTHashCheckXML(int& err, WideString xml);
  /// `text` normalised for hashing. Errors: 255, also without the plug-in.
  WideString Normalization_String_RSA(int& err, WideString text);

  // Not in the Windows workstation's interface.
  /// Whether the hash plug-in is loaded.
  bool HashLibraryLoaded() const;
  /// The agent data of `lnr` (empty: the signed-in user's) at `date` from the SOAP server
  /// through the host; `refreshUsers` updates the users table from it. Errors: 255 (with
  /// no message of its own).
  AnsiString Get_Agent_Data_From_ORX5_SOAP_Server(int& err, AnsiString lnr, TDateTime date, bool refreshUsers);
  /// Fills `list` with the name=value lines the host gives of the signed-in user. Errors:
  /// 255.
  void Get_Authenticated_User_Info(int& err, TStringList* list);
  /// Opens a message in the default mail program (xdg-email); `attachments` ends holding
  /// the result code. Errors: 255.
  void send_email_using_default_client(int& err, AnsiString addresses, AnsiString subject, AnsiString body,
                                       TStringList* attachments, bool showDialog);

 protected:
  // This object's share of the process-wide load of the GOST hash plug-in.
  std::unique_ptr<vesk::crypto::HashLibraryShare> hash_library_;
};

/// Adds frames, visible error types and the address matching without a window.
class vesk_api_024 : public vesk_api_023 {
 public:
  /// As vesk_api_023.
  vesk_api_024(int moduleId, vesk_api_024* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_024() override;

  /// Asks the host to activate `frame` or, when null, the frame named `name` (neither:
  /// nothing is sent). Errors: 255.
  void Set_Active_Frame(int& err, class TFrame* frame, AnsiString name);

  /// Asks the host to show or hide the error types `types`. Errors: 255.
  void Err_Set_Visible_Errors_Types(int& err, AnsiString types, bool visible);
  /// The text of the errors `frame` shows. Errors: 255.
  AnsiString Err_Get_Shown_Error_Text(int& err, TFrame* frame);

  /// The address form's matching without a window: the list's parts chosen in KLADR by
  /// code, text or first matching word, the list rewritten, "Кнопка"="Ок". Errors: 6,
  /// 255.
  void KLADR_Try_Address_to_KLADR(int& err, TStrings* address);
};

/// Adds SOAP agent data by id, BSO checks and table copies between API objects.
class vesk_api_025 : public vesk_api_024 {
 public:
  /// As vesk_api_024.
  vesk_api_025(int moduleId, vesk_api_025* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_025() override;

  /// The agent data of `agentId` (empty: the signed-in user's) at `date`. Errors: 255.
  AnsiString Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(int& err, AnsiString agentId, TDateTime date);
  /// The result of the SOAP server's check of blank `series` `number` for `agentId`.
  /// Errors: 255 (-1 without an agent).
  int Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number, AnsiString agentId);

  /// Re-creates `sourceTable` of `source` (null: this object) as `targetTable` (empty:
  /// the same name) of `target` (null: the source) and copies the rows that
  /// `sourceClause` selects. Errors: 255.
  void Internal_Copy_Table_From_API_to_API(int& err, vesk_api_025* source, AnsiString sourceTable,
                                           AnsiString sourceClause, vesk_api_025* target, AnsiString targetTable,
                                           bool showProgress);
  /// The same from the DWR database (null: this object's DWR API object). Errors: 255.
  void dbCopyTableFromDWR(int& err, AnsiString sourceTable, AnsiString sourceClause, AnsiString targetTable,
                          vesk_api_025* dwrApi, bool showProgress);
};

/// Adds CRC-16 checks.
class vesk_api_026 : public vesk_api_025 {
 public:
  /// As vesk_api_025.
  vesk_api_026(int moduleId, vesk_api_026* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_026() override;

  /// The CRC-16/CCITT of `length` bytes of `data` (polynomial 0x1021, start 0xFFFF),
  /// XORed with `finalXor`. No error code.
  unsigned short Crc16(unsigned char* data, unsigned short length, unsigned short finalXor);
  /// The 4-character CRC-16 check value of a policy sign text. Errors: 255.
  AnsiString GetCrc16ForPolisSign(int& err, AnsiString text);
};

/// Adds the BSO check with blank type and e-mail through SMTP.
class vesk_api_027 : public vesk_api_026 {
 public:
  /// As vesk_api_026.
  vesk_api_027(int moduleId, vesk_api_027* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_027() override;

  using vesk_api_025::Check_BSO_From_ORX5_SOAP_Server;
  /// The same check with the blank type `typeId`. Errors: 255.
  int Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number, int typeId,
                                      AnsiString agentId);

  /// E-mail through an SMTP server; empty sender and host, port 0 take the settings'
  /// defaults. Errors: 255.
  void send_email_using_smtp_server(int& err, AnsiString sender, AnsiString addresses, AnsiString subject,
                                    AnsiString body, TStringList* attachments, AnsiString host, int port,
                                    AnsiString user, AnsiString password);
  /// The same with every setting from the defaults. Errors: 255.
  void send_email_using_smtp_server_simple(int& err, AnsiString addresses, AnsiString body,
                                           TStringList* attachments);
};

/// Adds typed values with a default and a row-count check.
class vesk_api_028 : public vesk_api_027 {
 public:
  /// As vesk_api_027.
  vesk_api_028(int moduleId, vesk_api_028* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_028() override;

  // Typed values with a default: `def` and code 7 when the statement gives no
  // row; the first row's value (`defaultIfMany`: `def`) and code 8 when it gives
  // several.
  /// Field `fieldIndex` of the one row of `statement` as text; `def` also on a failure.
  /// Errors: 7 no row, 8 several rows, 255.
  AnsiString dbGetStringFromQueryDef(int& err, AnsiString statement, AnsiString def, bool defaultIfMany,
                                     int fieldIndex);
  /// The same as a boolean (false on a failure). Errors: 7, 8, 255.
  bool dbGetBoolFromQueryDef(int& err, AnsiString statement, bool def, bool defaultIfMany, int fieldIndex);
  /// The same as an integer (0 on a failure). Errors: 7, 8, 255.
  int dbGetIntFromQueryDef(int& err, AnsiString statement, int def, bool defaultIfMany, int fieldIndex);
  /// The same as a float (0 on a failure). Errors: 7, 8, 255.
  double dbGetFloatFromQueryDef(int& err, AnsiString statement, double def, bool defaultIfMany, int fieldIndex);
  /// The same as a date-time (0 on a failure). Errors: 7, 8, 255.
  TDateTime dbGetDateTimeFromQueryDef(int& err, AnsiString statement, TDateTime def, bool defaultIfMany,
                                      int fieldIndex);

 private:
  template <class T>
  T ReadTypedValueDef(int& err, const AnsiString& statement, T def, T failValue, bool defaultIfMany,
                      int fieldIndex);
};

/// Adds vehicle number normalisation and webcam pictures.
class vesk_api_029 : public vesk_api_028 {
 public:
  /// As vesk_api_028.
  vesk_api_029(int moduleId, vesk_api_029* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_029() override;

  /// A vehicle number in one spelling: through Windows-1251, then the Cyrillic capitals
  /// that look like Latin ones replaced by those. Errors: 255.
  AnsiString Normalization_VIN_GN(int& err, AnsiString text);
  /// A photograph from a webcam, or a JPEG file the user picks instead, as JPEG bytes in
  /// `stream` (emptied first; it stays the caller's). Errors: 255.
  void WebCam_Get_Picture(int& err, TStream* stream);
};

/// Adds selecting calcs in the host's grid.
class vesk_api_030 : public vesk_api_029 {
 public:
  /// As vesk_api_029.
  vesk_api_030(int moduleId, vesk_api_030* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_030() override;

  /// Asks the host to select the calc ids of `calcIds` in its grid. Errors: 255.
  void dbSet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds);
};

/// Adds the server clock check.
class vesk_api_031 : public vesk_api_030 {
 public:
  /// As vesk_api_030.
  vesk_api_031(int moduleId, vesk_api_031* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_031() override;

  /// The server's date and time through the host into `serverDateTime` (may be null;
  /// `forceFromServer` asks the host for a fresh server request). Returns 0 when the
  /// clocks agree, 1 when more than twelve hours apart, 2 without an answer.
  int Get_And_Check_Server_DateTime(TDateTime* serverDateTime, bool forceFromServer);
};

/// The newest class: adds the BSO check in QLN2.
class vesk_api_032 : public vesk_api_031 {
 public:
  /// As vesk_api_031.
  vesk_api_032(int moduleId, vesk_api_032* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_032() override;

  /// Checks blank `series` `number` of `typeId` in QLN2 through the host for the agent
  /// `lnr`/`dwr` (empty: the signed-in user's); `answer` receives the host's lines;
  /// `withDialogue` tells the user and, after a repeated failure, may let them go on.
  /// Returns 0 for a registered blank, the host's code otherwise (3 when unchecked),
  /// times 101 for an agent outside the pilot. Errors: 255.
  int Check_BSO_From_QLN2(int& err, AnsiString series, AnsiString number, int typeId, AnsiString lnr,
                          AnsiString dwr, bool withDialogue, TStringList* answer);

 protected:
  // Checks of one key run with the dialogue since the user last went on without one.
  std::map<AnsiString, int> text_to_int_;
};
