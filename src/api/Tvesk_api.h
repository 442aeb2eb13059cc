#pragma once

// The API object: the class family vesk_api, vesk_api_001 .. vesk_api_032. Each
// class derives from the one before and only adds operations, so a module built
// against an older class keeps working. Every operation takes the error code
// first (0 success, 255 failure, a few named codes), catches what happens inside
// and reports the text through Internal_SetLastError. Bodies live in the
// subsystems' sources; this header is the facade.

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
class vesk_api_032;

class vesk_api {
 public:
  vesk_api(int moduleId, vesk_api* parent);
  vesk_api(const vesk_api&) = delete;
  vesk_api& operator=(const vesk_api&) = delete;
  virtual ~vesk_api();

  // Records the text as the last message; the logging form of vesk_api_001
  // also writes the log line.
  virtual void Internal_SetLastError(AnsiString message);

  // Connections and database kinds.
  AnsiString BuildConnectionString(int& err, AnsiString kind, AnsiString server, AnsiString user,
                                   AnsiString password, AnsiString database);
  void dbConnect(int& err);
  void dbGetDBList(int& err, TStrings* list);
  TADOConnection* dbGetConnection(int& err);

  // Statement text preparation: every statement of the library passes here.
  AnsiString dbReplaseSpravochnikTablesInString(AnsiString statement);

  // Cursors and statements.
  TADOQuery* dbGetCursor(int& err, AnsiString statement, int readOnly, int open);
  void dbCloseCursor(int& err, TADOQuery* cursor);
  int dbExecuteQuery(int& err, AnsiString statement);
  void dbExecuteQueryGO(int& err, AnsiString script);
  AnsiString dbGetStringFromQuery(int& err, AnsiString statement, int fieldIndex);
  bool dbGetBoolFromQuery(int& err, AnsiString statement, int fieldIndex);
  int dbGetIntFromQuery(int& err, AnsiString statement, int fieldIndex);
  double dbGetFloatFromQuery(int& err, AnsiString statement, int fieldIndex);
  TDateTime dbGetDateTimeFromQuery(int& err, AnsiString statement, int fieldIndex);
  void dbFindRecord(int& err, TADOQuery* cursor, AnsiString fieldName, AnsiString value, int exact);
  void dbRefreshCursor(int& err, TADOQuery* cursor, int fieldIndex);
  void dbRefreshCursor(int& err, TADOQuery* cursor, AnsiString fieldName);

  // Enciphers (to the Base64 container) or deciphers a text with an 8-word key.
  AnsiString Shifr_Text(int& err, unsigned long* key, AnsiString text, bool encipher);

  // Generators: named counters in _Vesk_Generators_, drawn under a busy flag.
  void dbCreateGenerator(int& err, AnsiString name, long start, long step);
  int dbGenerateId(int& err, AnsiString name);
  // The same draw; `created` tells whether this draw made the generator (of
  // processes that draw from a new generator at once, exactly one is told so).
  int dbGenerateId(int& err, AnsiString name, bool& created);
  void dbDeleteGenerator(int& err, AnsiString name);

  // File store: whole files as rows of _Vesk_File_Store_.
  long dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system);
  AnsiString dbGetFileNameInStore(int& err, long id);
  void dbSaveFileFromStore(int& err, long id, AnsiString path, bool pathIsFile);
  void dbSaveFileFromStore(int& err, long id, TStream* target);
  void dbDeleteFileFromStore(int& err, long id);

  // Switches a control and every control inside it owned by the same form or frame.
  void Comp_Enable_Disable(int& err, TControl* control, bool enabled);

  // Metadata registry: registers a table and its columns from its live
  // structure under the object's metadata version (only adds).
  void Internal_Generate_Simple_Meta_Data(int& err, AnsiString table, AnsiString calcIdColumn, bool isDictionary);
  // Scripts that carry a table to another database, one statement per entry.
  // Both return "" or, on a column of an unsupported type, its name.
  AnsiString Internal_Generate_Create_Table_Script(int& err, AnsiString table, TStringList* script);
  AnsiString Internal_Generate_Insert_Data_Table_Script(int& err, AnsiString table, TStringList* script);
  // Base64 to a new byte array (the caller frees it with delete[]) or back.
  void Internal_String2Buff(int& err, AnsiString* text, unsigned char** buffer, long* size, bool toText);

  // Not in the Windows workstation's interface: conveniences for hosts and tests.
  int ClassLevel() const { return class_level_; }       // 0 for vesk_api, N for vesk_api_0NN
  const AnsiString& LastMessage() const { return last_message_; }
  int DbDialect() const { return db_dialect_; }
  const AnsiString& ConnectionString() const { return connection_string_; }
  int OpenCursorCount() const { return static_cast<int>(cursors_.size()); }
  // Sets the connection string and dialect directly, as the library does for
  // the auxiliary objects it makes (an ODBC string, a file anywhere on disk).
  // Takes effect at the next dbConnect.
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

class vesk_api_001 : public vesk_api {
 public:
  vesk_api_001(int moduleId, vesk_api_001* parent, bool debugMode);
  ~vesk_api_001() override;

  AnsiString Summa_Propisyu(double amount, bool withFraction, bool allCapitals);

  void Internal_SetLastError(AnsiString message) override;

  int dbGetCurrentModuleID(int& err);
  int dbGetCurrentMetaDataID(int& err);
  int dbGetCurrentRabMestoID(int& err);
  int dbGetCurrentKategoriyaID(int& err);

  AnsiString Internal_Prepare_SQL_Text(int& err, AnsiString text);
  AnsiString Internal_Convert_Date_To_SQL(int& err, AnsiString dateText, bool unused);

  void Internal_SimpleDic_CheckAndCreateShema(bool force);
  void Internal_QR_Form_CheckAndCreateShema(bool force);

  // QuickReport forms: `form` is the report form's vesk::print::QrReportForm
  // (vesk::qt::QrReportForm adapts a Qt widget).
  void QR_Form_Prepare(int& err, void* form, AnsiString formName);
  void QR_Form_Setup(int& err, void* form, AnsiString formName);

  AnsiString vrGetVariable(int& err, AnsiString name, int moduleId, int productId, int partnerId,
                           int rabMestoId, int kategoriyaId, int metaDataId);
  void vrSetVariable(int& err, AnsiString name, AnsiString value, int moduleId, int productId, int partnerId,
                     int rabMestoId, int kategoriyaId, int metaDataId);
  void vrSetVariableCurModule(int& err, AnsiString name, AnsiString value);
  AnsiString vrGetVariableCurModule(int& err, AnsiString name);
  void vrSetVariableCurProduct(int& err, AnsiString name, AnsiString value);
  AnsiString vrGetVariableCurProduct(int& err, AnsiString name);
  void vrSetVariableCurPartner(int& err, AnsiString name, AnsiString value);
  AnsiString vrGetVariableCurPartner(int& err, AnsiString name);
  void vrSetVariableCurProductPartner(int& err, AnsiString name, AnsiString value);
  AnsiString vrGetVariableCurProductPartner(int& err, AnsiString name);

  // Internal memos: texts of any length as rows of 255 characters.
  void dbReadWriteInternalMemo(int& err, AnsiString& text, int& memoId, bool read, AnsiString table);

  int dbGetCurrentProductID(int& err);
  int dbGetCurrentPartnerID(int& err);

  using vesk_api::dbAddUpdateFileToStore;
  long dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system, TStream* stream);

  // Simple dictionaries: named lists of texts grouped by namespace; codes 3
  // (duplicate value) and 4 (duplicate catalog) return the existing id.
  int dbSimpleDic_AddDicCatalog(int& err, AnsiString name, AnsiString nameSpace);
  void dbSimpleDic_UpdateDicCatalog(int& err, AnsiString newName, int catalogId, AnsiString nameSpace);
  void dbSimpleDic_DeleteDicCatalog(int& err, int catalogId, AnsiString nameSpace);
  int dbSimpleDic_GetCatalogId(int& err, AnsiString name, AnsiString nameSpace);
  void dbSimpleDic_GetCatalogData(int& err, int catalogId, AnsiString& name, AnsiString& nameSpace);
  bool dbSimpleDic_CheckNameSpaceExists(int& err, AnsiString nameSpace);
  int dbSimpleDic_AddValue(int& err, AnsiString text, int catalogId, int link, bool checkDuplicates);
  void dbSimpleDic_UpdateValue(int& err, AnsiString newText, int valueId);
  void dbSimpleDic_DeleteValue(int& err, int valueId);
  int dbSimpleDic_GetValueId(int& err, int catalogId, AnsiString text, int link);
  AnsiString dbSimpleDic_GetValue(int& err, int valueId);
  // Link value that lists the values of every link.
  static constexpr int kAnySimpleDicLink = -2147483647;
  TADOQuery* dbSimpleDic_GetQuery(int& err, int catalogId, int keepValueId, int link);

  // One copy of the embedded database file a day in `folder`, thinned to `keep`.
  void dbDoDayBackUpCopy(int& err, AnsiString folder, int keep);

  // Imports the DBF tables of `folder` (all of them when `table` is empty) as
  // dictionary tables of the module's metadata version.
  void Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table);
  // Hands a module's error or warning to the host's Err_Warn_Handler: 255
  // without a target object, 5 without a handler.
  void Raise_Error_Warning(int& err, void* target, void* second, AnsiString message, AnsiString secondText,
                           bool flag);
  // Installed and cleared by the host.
  ErrWarnHandler Err_Warn_Handler;
  // Excel print forms: field markers ##table#column# of a workbook template
  // replaced by the calculation's values; the full-scan print.
  AnsiString ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula);
  AnsiString Zamena1polya_excel(AnsiString marker, int calcId);
  void Excel_PrintForm(int& err, AnsiString formName, int calcId);

  // Not in the Windows workstation's interface.
  const AnsiString& WorkingFolder() const { return working_folder_; }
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

class vesk_api_002 : public vesk_api_001 {
 public:
  vesk_api_002(int moduleId, vesk_api_002* parent, bool debugMode);
  ~vesk_api_002() override;

  using vesk_api_001::Summa_Propisyu;
  AnsiString Summa_Propisyu(double amount, bool withFraction, bool allCapitals, int currency);

  void Shifr_Stream(int& err, unsigned long* key, TStream* source, TStream* target, bool encipher);

  // Packs the whole stream into the archive file as its one entry (replacing
  // the archive), or unpacks the entry into the stream at its position.
  void FlexCompress_Streams(int& err, TStream* stream, AnsiString archive, AnsiString password, bool pack);

  // Copies the row with key sourceId onto the row with key targetId of the
  // same table (inserting it when missing).
  void dbCopyRowInTable(int& err, AnsiString table, AnsiString keyColumn, int sourceId, int targetId);

  // Waits (bounded, VESK_INSERT_WAIT_MS) until a freshly inserted row is visible.
  void Internal_Wait_For_Insert_Row(AnsiString table, AnsiString keyColumn, int keyValue);

  // A cursor's row as child elements of `element` (one per field the filter
  // takes, its text the value's text on this workstation), and back.
  // Filter: "#"-separated names, EXCLUDE inverts, empty takes every field.
  void XML_Save_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter);
  void XML_Load_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter);
  // Copy and paste of a calc's values between metadata versions, by the
  // columns' logical names.
  void On_Meta_Data_Row_Copy(int& err, int calcId);
  void On_Meta_Data_Row_Paste(int& err, int calcId);
  // Excel print forms from a mask of the template's marker cells, kept in
  // _Vesk_Excel_Forms_Masks_ and rebuilt when the template changed.
  AnsiString ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula);
  AnsiString Zamena1polya_excel(AnsiString marker, int calcId);
  using vesk_api_001::Excel_PrintForm;
  void Excel_PrintForm(int& err, AnsiString formName, int calcId, bool show);
  void Excel_Generate_PrintFrom_Mask(int& err, AnsiString formName, int metaDataId);
  int Internal_Get_Excel_Form_File_Id_By_Name(AnsiString formName);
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

class vesk_api_003 : public vesk_api_002 {
 public:
  vesk_api_003(int moduleId, vesk_api_003* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_003() override;

  // Host commands: the host runs the command synchronously and answers through
  // p1, the caller's answer text ("Error" marks a failure); p2 is the payload.
  void Universal_Func(int& err, AnsiString command, void* p1, void* p2);
  void Module_Close_Me(int& err);
  void Module_Refresh_Main_Grid(int& err);

 protected:
  HostCallback host_callback_;
  Module_Work* host_object_ = nullptr;
};

class vesk_api_004 : public vesk_api_003 {
 public:
  vesk_api_004(int moduleId, vesk_api_004* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_004() override;

  long dbGetLongFromQuery(int& err, AnsiString statement, int fieldIndex);

  // Drop and create statements of the table's indexes, from the driver's index schema.
  void Internal_Generate_Indexes_Table_Script(int& err, AnsiString table, TStringList* script);

  // Names of the module's context.
  AnsiString dbGetCurrentProduct(int& err);
  AnsiString dbGetCurrentPartner(int& err);
  AnsiString dbGetCurrentRabMesto(int& err);
  AnsiString dbGetCurrentRabMestoPrefix(int& err);
  AnsiString dbGetCurrentKategoriya(int& err);

  // Imports DBF tables under `prefix`_name, into the named global dictionary
  // (module dictionaries when empty), through the "DBF_MS" kind when asked.
  using vesk_api_001::Internal_Load_Dics_From_DBF;
  void Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table, AnsiString prefix,
                                   AnsiString dictionary, bool msDriver);

  // KLADR lookups (kladr/): read-only queries on the five tables of the global
  // dictionary "КЛАДР", through the KLADR connection. Every lookup initializes
  // first and answers code 6 while the tables are not found. A level below 0
  // is computed from the code. Codes are padded to the level (see
  // Internal_KLADR_Code_By_Level).
  void KLADR_Init(int& err, AnsiString dictionary);
  AnsiString Internal_KLADR_Code_By_Level(AnsiString code, int level);
  int KLADR_Get_Level(int& err, AnsiString code);
  // The children of the object `code` of `level` (0 to 4): "Нет" with the
  // parent's code first, then one display text and CODE per row, by name.
  void KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr);
  AnsiString KLADR_Get_Name(int& err, AnsiString code, int level);
  AnsiString KLADR_Get_Socr(int& err, AnsiString code, int level, bool fullName);
  AnsiString KLADR_Get_Index(int& err, AnsiString code, int level);
  // The CODE of the DOMA row whose house list holds `house` on the street, "" when none.
  AnsiString KLADR_Get_Dom_Code(int& err, AnsiString streetCode, AnsiString house);
  // A separated address list as one printable line (needs no KLADR tables).
  AnsiString KLADR_Get_Print_Address_By_Separated(int& err, TStrings* address);

  // Not in the Windows workstation's interface: what the address form reads.
  // The KLADR state record, and the object every KLADR query runs through
  // (this one, or the one on the separate KLADR database file).
  const vesk::kladr::KladrStateRecord& KladrState() const { return kladr_; }
  vesk_api_004& KladrConnection();
  // The list behind both KLADR_Get_Lists; `filter` is a LIKE prefix of the
  // name ("%" and "_" keep their wildcard meaning), empty for none.
  void KladrLists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr,
                  AnsiString filter);

  // The address form "КЛАДР" (kladr/address_form_model.h) on a separated
  // address list: rewritten on "Ок", and "Кнопка" set to "Ок" or "Отмена".
  // Code 6 without the KLADR tables: the form then takes a free-text address.
  void KLADR_Visual_Get_Separated_Address(int& err, TComponent* owner, TStrings* address, bool allowNonResident);
  // Not in the Windows workstation's interface: every abbreviation (SCNAME)
  // of the KLADR abbreviations table, in table order.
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

class vesk_api_005 : public vesk_api_004 {
 public:
  vesk_api_005(int moduleId, vesk_api_005* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_005() override;

  AnsiString Translit_Text(int& err, AnsiString text, bool latinToCyrillic);

  void Application_Press_Button(int& err, AnsiString button);
  long dbInsert_Empty_Calc(int& err);
  long dbGet_Main_Grid_Current_CalcID(int& err);

  // FastReport forms: templates of _vesk_fast_reports_forms_ in the file store,
  // laid out over the caller's query (the dataset "UserData") by the installed
  // report engine. With no engine installed they fail with 255.
  // The designer returns when its window closes; its Save stores the template
  // (the first one of a form as "ORX5Report.fr3", linked to the form's row).
  // A null owner means the host's main window. Without windows: 255.
  void FastReport_Design(int& err, AnsiString formName, TADOQuery* query, TComponent* owner);
  void FastReport_Print(int& err, AnsiString formName, TADOQuery* query, TComponent* owner, bool preview);
  void FastReport_Export(int& err, AnsiString formName, TADOQuery* query, AnsiString format, TComponent* owner,
                         AnsiString fileName);
  int Internal_Get_FastReport_Form_File_Id_By_Name(AnsiString formName);

  // The API object through which the global dictionary is reached: this object
  // when it lives in the main database; null when it is not registered.
  vesk_api_005* glDic_Get_API(int& err, AnsiString name);

 protected:
  TStringList translit_cyrillic_;
  TStringList translit_latin_;
};

class vesk_api_006 : public vesk_api_005 {
 public:
  vesk_api_006(int moduleId, vesk_api_006* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_006() override;

  // The host's main form; null when the host has none to give.
  class TForm* Get_Main_Form_ptr(int& err);

  // Requests through the host to the ORX5 SOAP server (external/).
  AnsiString Get_Data_From_ORX5_SOAP_Server(int& err, AnsiString request);
  // The contract request dialog; `owner` null means the host's main form.
  AnsiString Get_Data_From_ARM_Form(int& err, TComponent* owner);
};

class vesk_api_007 : public vesk_api_006 {
 public:
  vesk_api_007(int moduleId, vesk_api_007* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_007() override;

  void dbSet_Main_Grid_Current_CalcID(int& err, long calcId);

  // Registers a global dictionary; on the embedded kind with its own empty
  // database file `fileName` in the system folder.
  void glDic_Create_Empty_DB(int& err, AnsiString name, AnsiString fileName);

  // A source template of update statements for one row, written to `file`.
  AnsiString Internal_Generate_CPPBuilder_Update_Row_Script(int& err, AnsiString table, AnsiString file);

  double Round(double value);

  // Refill a combo box from a cursor or a statement, keeping the selected text.
  void Fill_ComboBox_Int(int& err, TCustomComboBox* combo, TADOQuery* cursor, AnsiString keyColumn,
                         AnsiString nameColumn);
  void Fill_ComboBox_Int(int& err, TCustomComboBox* combo, AnsiString statement, AnsiString keyColumn,
                         AnsiString nameColumn);
  void Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, TADOQuery* cursor,
                          AnsiString keyColumn, AnsiString nameColumn);
  void Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, AnsiString statement,
                          AnsiString keyColumn, AnsiString nameColumn);
};

class vesk_api_008 : public vesk_api_007 {
 public:
  vesk_api_008(int moduleId, vesk_api_008* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_008() override;

  int dbGenerateUniqueId(int& err, AnsiString table, AnsiString column);
  void Shifr_Init_Internal_API_Key(unsigned long* key);

  // The API object of the corporate DWR database, made on first use (or anew
  // with `reconnect`) and owned by this object.
  vesk_api_008* glDic_Get_DWR_API(int& err, bool reconnect);

 protected:
  std::unique_ptr<vesk_api_032> dwr_api_;
};

class vesk_api_009 : public vesk_api_008 {
 public:
  vesk_api_009(int moduleId, vesk_api_009* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_009() override;

  // The module version valid now for a product and partner (0 when none).
  int Internal_GetActualModuleId(int& err, long productId, long partnerId);
  int Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner);
  // A child API object for the actual module; this object owns and frees it.
  vesk_api_032* API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner);
  // -1, 0 or 1; a text with more "."-parts is the greater one.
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

class vesk_api_010 : public vesk_api_009 {
 public:
  vesk_api_010(int moduleId, vesk_api_010* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_010() override;

  // 0 off or unknown, 1 or 2 on (the list child objects load at construction).
  int Pilot_Get_Status(int& err, AnsiString name);

 protected:
  TStringList pilot_list_;
};

class vesk_api_011 : public vesk_api_010 {
 public:
  vesk_api_011(int moduleId, vesk_api_011* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_011() override;

  AnsiString dbReplaseSpravochnikTableNamesByMeatData(AnsiString statement);

  // Copies the row whose key columns hold the source values onto the row with
  // the target values (inserting it when missing).
  void dbCopyRowInTableByForeignKeys(int& err, AnsiString table, TStringList* keyColumns, TStringList* sourceValues,
                                     TStringList* targetValues);
};

class vesk_api_012 : public vesk_api_011 {
 public:
  vesk_api_012(int moduleId, vesk_api_012* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_012() override;

  long dbGetOldCalcIdOrGenerateNew(int& err, long number, long rabMestoId, bool createIfMissing, long productId);
};

class vesk_api_013 : public vesk_api_012 {
 public:
  vesk_api_013(int moduleId, vesk_api_013* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_013() override;

  // Divisors of positions, sizes and fonts for the next FastReport print or export only.
  void FastReport_Set_Stretch_Koefs(int& err, double ky, double kx);
};

class vesk_api_014 : public vesk_api_013 {
 public:
  vesk_api_014(int moduleId, vesk_api_014* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_014() override;

  // The same over any number of datasets (TADOQuery*): UserData, UserData_2, ...
  using vesk_api_005::FastReport_Design;
  using vesk_api_005::FastReport_Export;
  using vesk_api_005::FastReport_Print;
  void FastReport_Design(int& err, AnsiString formName, TList* datasets, TComponent* owner);
  void FastReport_Print(int& err, AnsiString formName, TList* datasets, TComponent* owner, bool preview);
  void FastReport_Export(int& err, AnsiString formName, TList* datasets, AnsiString format, TComponent* owner,
                         AnsiString fileName);
};

class vesk_api_015 : public vesk_api_014 {
 public:
  vesk_api_015(int moduleId, vesk_api_015* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_015() override;

  // Reloads the preloaded metadata cursors after the registry changed.
  void Internal_Refresh_PreLoaded_MetaData();
};

class vesk_api_016 : public vesk_api_015 {
 public:
  vesk_api_016(int moduleId, vesk_api_016* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_016() override;

  // The designer with the user's saved adjustments applied; its Save stores
  // every object's place as the user's adjustments, not the template.
  void FastReport_Form_Setup(int& err, AnsiString formName, TList* datasets, TComponent* owner);
  // Removes the user's moved and resized objects of a form; err is left as given.
  void FastReport_Delete_Form_Settings(int& err, AnsiString formName);
  int Internal_Get_FastReport_Form_Id_By_Name(AnsiString formName);
  void QR_Delete_Form_Settings(int& err, AnsiString formName);
};

class vesk_api_017 : public vesk_api_016 {
 public:
  vesk_api_017(int moduleId, vesk_api_017* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_017() override;

  // The extended form: the fourth text defaults to the message; reaches Err_Warn_Handler_Ex.
  using vesk_api_001::Raise_Error_Warning;
  void Raise_Error_Warning(int& err, void* target, void* second, AnsiString message, AnsiString secondText,
                           bool flag, AnsiString thirdText, AnsiString fourthText, bool secondFlag);
  // Installed and cleared by the host.
  ErrWarnHandlerEx Err_Warn_Handler_Ex;

  // The registry of error/warning type names (_vesk_Err_Warn_Types_).
  void Internal_Reload_Err_Warn_Types_List();
  // The id of a type name, registered when new; -1 on failure.
  int Internal_Get_Err_Warn_Type_ID(AnsiString typeName);

  // The error counts and texts the host keeps per calc; calc <= 0 is the grid's current one.
  bool Err_Is_Calc_Error_By_Type(int& err, AnsiString typeName, long calcId);
  AnsiString Err_Get_Calc_Errors_By_Type(int& err, AnsiString typeName, long calcId);

  // Not in the Windows workstation's interface: type_name=id lines.
  const TStringList& ErrWarnTypesList() const { return err_warn_types_; }

 protected:
  // Fills the type list from the registry (no host command).
  void LoadErrWarnTypes();
  TStringList err_warn_types_;
};

class vesk_api_018 : public vesk_api_017 {
 public:
  vesk_api_018(int moduleId, vesk_api_018* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_018() override;

  // Questions to the host about the errors a frame shows now.
  bool Err_Is_Calc_Error_By_Type_RT(int& err, AnsiString typeName, TFrame* frame);
  AnsiString Err_Get_Calc_Errors_By_Type_RT(int& err, AnsiString typeName, TFrame* frame);
  void Err_Set_False_All_Errors_Warnings(int& err, TFrame* frame);

  // KLADR_Get_Lists with a name filter: a prefix of the name, letter case
  // ignored; "%" and "_" typed in it keep their wildcard meaning.
  using vesk_api_004::KLADR_Get_Lists;
  void KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level, bool withSocr,
                       AnsiString filter);
};

class vesk_api_019 : public vesk_api_018 {
 public:
  vesk_api_019(int moduleId, vesk_api_019* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_019() override;

  // Hands an XML file (or a text saved as one) to the user's running host.
  void Analyse_and_Load_XML_f(int& err, AnsiString path);
  void Analyse_and_Load_XML_x(int& err, AnsiString text);
};

class vesk_api_020 : public vesk_api_019 {
 public:
  vesk_api_020(int moduleId, vesk_api_020* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_020() override;

  // Asks the host to run the actual module of the product; the host's value.
  std::int32_t Run_Actual_Module_API(int& err, AnsiString product);
  // The host's copy or paste of the whole calc.
  void Calc_User_Copy_Paste(int& err, bool copyOrPaste);
};

class vesk_api_021 : public vesk_api_020 {
 public:
  vesk_api_021(int moduleId, vesk_api_021* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_021() override;

  void ClipboardCopyAsUNICODETEXT(AnsiString text);
  AnsiString ClipboardPasteAsUNICODETEXT();
  bool CheckNumDoc(int& err, int kind, AnsiString number, int variantFlag, AnsiString bankCode);
};

class vesk_api_022 : public vesk_api_021 {
 public:
  vesk_api_022(int moduleId, vesk_api_022* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject);
  ~vesk_api_022() override;

  AnsiString ReplaceIncorrectSymbolsInFileName(AnsiString name, AnsiString replacement);

  using vesk_api_009::API_Get_Actual_Module_API;
  using vesk_api_009::Internal_GetActualModuleId;
  int Internal_GetActualModuleId(int& err, long productId, long partnerId, TDateTime date);
  int Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner, TDateTime date);
  vesk_api_032* API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner, TDateTime date);
  // Asks the host to save the current calc and reopen it with the module valid at `date`.
  void SaveCalcAndOpenByModuleToDate(int& err, TDateTime date);
};

class vesk_api_023 : public vesk_api_022 {
 public:
  vesk_api_023(int moduleId, vesk_api_023* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_023() override;

  AnsiString Get_Debug_Log_Text();
  AnsiString Internal_GetGuidString(int counter);

  void Raschet_Set_Status_t(int& err, int calcId, AnsiString status);
  void Raschet_Set_Status_id(int& err, int calcId, int statusId);
  AnsiString Raschet_Get_Status_t(int& err, int calcId);
  int Raschet_Get_Status_id(int& err, int calcId);
  void dbGet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds);

  // GOST R 34.11-94 hashes and the normalisation of text, computed by the
  // plug-in libHash_GOST_R_34_11_94.so; without it they fail with 255.
  WideString GOSTHash(int& err, WideString text);
  WideString GOSTHashXML(int& err, WideString xml);
  bool GOSTHashCheckXML(int& err, WideString xml);
  WideString Normalization_String_RSA(int& err, WideString text);

  // Not in the Windows workstation's interface: whether the plug-in is loaded.
  bool HashLibraryLoaded() const;
  AnsiString Get_Agent_Data_From_ORX5_SOAP_Server(int& err, AnsiString lnr, TDateTime date, bool refreshUsers);
  void Get_Authenticated_User_Info(int& err, TStringList* list);
  // The default mail program (xdg-email); `attachments` ends holding the result code.
  void send_email_using_default_client(int& err, AnsiString addresses, AnsiString subject, AnsiString body,
                                       TStringList* attachments, bool showDialog);

 protected:
  // This object's share of the process-wide load of the GOST hash plug-in.
  std::unique_ptr<vesk::crypto::HashLibraryShare> hash_library_;
};

class vesk_api_024 : public vesk_api_023 {
 public:
  vesk_api_024(int moduleId, vesk_api_024* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_024() override;

  void Set_Active_Frame(int& err, class TFrame* frame, AnsiString name);

  void Err_Set_Visible_Errors_Types(int& err, AnsiString types, bool visible);
  AnsiString Err_Get_Shown_Error_Text(int& err, TFrame* frame);

  // The address form's matching without a window: the list's parts chosen in
  // KLADR by code, text or first matching word, the list rewritten, "Кнопка"="Ок".
  void KLADR_Try_Address_to_KLADR(int& err, TStrings* address);
};

class vesk_api_025 : public vesk_api_024 {
 public:
  vesk_api_025(int moduleId, vesk_api_025* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_025() override;

  AnsiString Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(int& err, AnsiString agentId, TDateTime date);
  int Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number, AnsiString agentId);

  // Re-creates `sourceTable` of `source` (null: this object) as `targetTable`
  // (empty: the same name) of `target` (null: the source) and copies the rows
  // that `sourceClause` selects.
  void Internal_Copy_Table_From_API_to_API(int& err, vesk_api_025* source, AnsiString sourceTable,
                                           AnsiString sourceClause, vesk_api_025* target, AnsiString targetTable,
                                           bool showProgress);
  // The same from the DWR database (null: this object's DWR API object).
  void dbCopyTableFromDWR(int& err, AnsiString sourceTable, AnsiString sourceClause, AnsiString targetTable,
                          vesk_api_025* dwrApi, bool showProgress);
};

class vesk_api_026 : public vesk_api_025 {
 public:
  vesk_api_026(int moduleId, vesk_api_026* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_026() override;

  unsigned short Crc16(unsigned char* data, unsigned short length, unsigned short finalXor);
  AnsiString GetCrc16ForPolisSign(int& err, AnsiString text);
};

class vesk_api_027 : public vesk_api_026 {
 public:
  vesk_api_027(int moduleId, vesk_api_027* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_027() override;

  using vesk_api_025::Check_BSO_From_ORX5_SOAP_Server;
  int Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number, int typeId,
                                      AnsiString agentId);

  // E-mail through an SMTP server; empty sender and host, port 0 take the
  // settings' defaults (see external/mail_settings.h).
  void send_email_using_smtp_server(int& err, AnsiString sender, AnsiString addresses, AnsiString subject,
                                    AnsiString body, TStringList* attachments, AnsiString host, int port,
                                    AnsiString user, AnsiString password);
  void send_email_using_smtp_server_simple(int& err, AnsiString addresses, AnsiString body,
                                           TStringList* attachments);
};

class vesk_api_028 : public vesk_api_027 {
 public:
  vesk_api_028(int moduleId, vesk_api_028* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_028() override;

  AnsiString dbGetStringFromQueryDef(int& err, AnsiString statement, AnsiString def, bool defaultIfMany,
                                     int fieldIndex);
  bool dbGetBoolFromQueryDef(int& err, AnsiString statement, bool def, bool defaultIfMany, int fieldIndex);
  int dbGetIntFromQueryDef(int& err, AnsiString statement, int def, bool defaultIfMany, int fieldIndex);
  double dbGetFloatFromQueryDef(int& err, AnsiString statement, double def, bool defaultIfMany, int fieldIndex);
  TDateTime dbGetDateTimeFromQueryDef(int& err, AnsiString statement, TDateTime def, bool defaultIfMany,
                                      int fieldIndex);

 private:
  template <class T>
  T ReadTypedValueDef(int& err, const AnsiString& statement, T def, T failValue, bool defaultIfMany,
                      int fieldIndex);
};

class vesk_api_029 : public vesk_api_028 {
 public:
  vesk_api_029(int moduleId, vesk_api_029* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_029() override;

  // A vehicle number in one spelling: through Windows-1251, then the Cyrillic
  // capitals that look like Latin ones replaced by those.
  AnsiString Normalization_VIN_GN(int& err, AnsiString text);
  // A photograph from a webcam, or a JPEG file the user picks instead, as
  // JPEG bytes in `stream` (emptied first).
  void WebCam_Get_Picture(int& err, TStream* stream);
};

class vesk_api_030 : public vesk_api_029 {
 public:
  vesk_api_030(int moduleId, vesk_api_030* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_030() override;

  void dbSet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds);
};

class vesk_api_031 : public vesk_api_030 {
 public:
  vesk_api_031(int moduleId, vesk_api_031* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_031() override;

  // 0 clocks agree, 1 more than twelve hours apart, 2 no answer.
  int Get_And_Check_Server_DateTime(TDateTime* serverDateTime, bool forceFromServer);
};

class vesk_api_032 : public vesk_api_031 {
 public:
  vesk_api_032(int moduleId, vesk_api_032* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList);
  ~vesk_api_032() override;

  int Check_BSO_From_QLN2(int& err, AnsiString series, AnsiString number, int typeId, AnsiString lnr,
                          AnsiString dwr, bool withDialogue, TStringList* answer);

 protected:
  // Checks of one key run with the dialogue since the user last went on without one.
  std::map<AnsiString, int> text_to_int_;
};
