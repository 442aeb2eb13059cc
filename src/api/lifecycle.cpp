// Construction and destruction of the class family, in the order each class
// adds its steps.

#include <cmath>
#include <filesystem>
#include <string>

#include "api/Tvesk_api.h"
#include "api/process_state.h"
#include "api/working_folder.h"
#include "api/error_codes.h"
#include "crypto/hash_library.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "print/shared_office.h"
#include "print/transliteration.h"

using vesk::api::Process;
using vesk::api::kOk;

vesk_api::vesk_api(int moduleId, vesk_api* parent)
    : module_id_(moduleId), connection_(std::make_unique<TADOConnection>()) {
  ++Process().api_object_count;
  if (parent == nullptr) return;

  connection_string_ = parent->connection_string_;
  db_dialect_ = parent->db_dialect_;
  int err = kOk;
  dbConnect(err);  // a failure is already in the log

  SubstitutionOff off(*this);
  meta_data_id_ = dbGetIntFromQuery(
      err,
      "select md.[id] from _vesk_meta_data_ md left join _vesk_moduli_ mm on "
      "mm.versiya_meta_data=md.versiya and mm.id_produkta=md.id_product where mm.[id]=" +
          std::to_string(moduleId) + " and md.deleted=0",
      0);
  if (err != kOk) meta_data_id_ = 0;
}

vesk_api::~vesk_api() {
  auto& process = Process();
  const bool verbose = process.advanced_logging;
  if (verbose) ReportByClass("Информация: vesk_api::~vesk_api зашли");
  // With the process's last API object the shared LibreOffice may end.
  if (--process.api_object_count == 0) vesk::print::ReleaseSharedOffice();
  if (verbose)
    ReportByClass("Информация: vesk_api::~vesk_api cursors->Count=" + std::to_string(cursors_.size()));
  while (!cursors_.empty()) {
    int err = kOk;
    dbCloseCursor(err, cursors_.front());
    if (verbose)
      ReportByClass("Информация: vesk_api::~vesk_api CloseCursor cursors->Count=" +
                    std::to_string(cursors_.size()));
  }
  if (verbose) ReportByClass("Информация: vesk_api::~vesk_api закончили delete cursors");
  try {
    if (connection_->Connected()) connection_->Close();
  } catch (...) {
    // a destructor reports nothing
  }
  connection_.reset();
  if (verbose) ReportByClass("Информация: vesk_api::~vesk_api практически закончили");
}

vesk_api_001::vesk_api_001(int moduleId, vesk_api_001* parent, bool debugMode)
    : vesk_api(moduleId, parent) {
  class_level_ = 1;
  debug_mode_ = debugMode;
  working_folder_ = vesk::api::CreateWorkingFolder(moduleId, debugMode);
}

vesk_api_001::~vesk_api_001() {
  if (!debug_mode_) vesk::api::RemoveWorkingFolder(working_folder_);
}

vesk_api_002::vesk_api_002(int moduleId, vesk_api_002* parent, bool debugMode)
    : vesk_api_001(moduleId, parent, debugMode) {
  class_level_ = 2;
  LoadPreloadedMetaData();
}

vesk_api_002::~vesk_api_002() { ClosePreloadedMetaData(); }

vesk_api_003::vesk_api_003(int moduleId, vesk_api_003* parent, bool debugMode, HostCallback hostCallback,
                           Module_Work* hostObject)
    : vesk_api_002(moduleId, parent, debugMode) {
  class_level_ = 3;
  if (hostCallback && hostObject != nullptr) {
    host_callback_ = std::move(hostCallback);
    host_object_ = hostObject;
  }
}

vesk_api_003::~vesk_api_003() = default;

vesk_api_004::vesk_api_004(int moduleId, vesk_api_004* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_003(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 4;}

vesk_api_004::~vesk_api_004() = default;

vesk_api_005::vesk_api_005(int moduleId, vesk_api_005* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_004(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 5;
  vesk::print::BuildTranslitLists(translit_cyrillic_, translit_latin_);
}

vesk_api_005::~vesk_api_005() = default;

vesk_api_006::vesk_api_006(int moduleId, vesk_api_006* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_005(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 6;}

vesk_api_006::~vesk_api_006() = default;

vesk_api_007::vesk_api_007(int moduleId, vesk_api_007* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_006(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 7;}

vesk_api_007::~vesk_api_007() = default;

vesk_api_008::vesk_api_008(int moduleId, vesk_api_008* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_007(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 8;}

vesk_api_008::~vesk_api_008() = default;

vesk_api_009::vesk_api_009(int moduleId, vesk_api_009* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_008(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 9;}

vesk_api_009::~vesk_api_009() = default;

vesk_api_010::vesk_api_010(int moduleId, vesk_api_010* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_009(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 10;
  if (parent == nullptr) return;
  int err = kOk;
  TADOQuery* q = dbGetCursor(err, "select * from _vesk_Piloti_ where (status=2) or (status=1 and ABS(activated)=1)", 1, 1);
  if (err != kOk) return;
  try {
    for (q->First(); !q->Eof(); q->Next())
      pilot_list_.SetValue(q->FieldByName("name").AsString(), q->FieldByName("status").AsString());
  } catch (const std::exception& e) {
    Internal_SetLastError(e.what());
  }
  dbCloseCursor(err, q);
}

vesk_api_010::~vesk_api_010() = default;

vesk_api_011::vesk_api_011(int moduleId, vesk_api_011* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_010(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 11;}

vesk_api_011::~vesk_api_011() = default;

vesk_api_012::vesk_api_012(int moduleId, vesk_api_012* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_011(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 12;}

vesk_api_012::~vesk_api_012() = default;

vesk_api_013::vesk_api_013(int moduleId, vesk_api_013* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_012(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 13;}

vesk_api_013::~vesk_api_013() = default;

vesk_api_014::vesk_api_014(int moduleId, vesk_api_014* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_013(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 14;}

vesk_api_014::~vesk_api_014() = default;

vesk_api_015::vesk_api_015(int moduleId, vesk_api_015* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_014(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 15;}

vesk_api_015::~vesk_api_015() = default;

vesk_api_016::vesk_api_016(int moduleId, vesk_api_016* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_015(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 16;}

vesk_api_016::~vesk_api_016() = default;

vesk_api_017::vesk_api_017(int moduleId, vesk_api_017* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_016(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 17;
  if (parent == nullptr) return;
  try {
    LoadErrWarnTypes();
  } catch (...) {
    err_warn_types_.Clear();  // constructors report nothing
  }
}

vesk_api_017::~vesk_api_017() = default;

vesk_api_018::vesk_api_018(int moduleId, vesk_api_018* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_017(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 18;}

vesk_api_018::~vesk_api_018() = default;

vesk_api_019::vesk_api_019(int moduleId, vesk_api_019* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_018(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 19;}

vesk_api_019::~vesk_api_019() = default;

vesk_api_020::vesk_api_020(int moduleId, vesk_api_020* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_019(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 20;}

vesk_api_020::~vesk_api_020() = default;

vesk_api_021::vesk_api_021(int moduleId, vesk_api_021* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_020(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 21;}

vesk_api_021::~vesk_api_021() = default;

vesk_api_022::vesk_api_022(int moduleId, vesk_api_022* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject)
    : vesk_api_021(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 22;}

vesk_api_022::~vesk_api_022() = default;

vesk_api_023::vesk_api_023(int moduleId, vesk_api_023* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_022(moduleId, parent, debugMode, std::move(hostCallback), hostObject) {
  class_level_ = 23;
  log_list_ = logList;
  hash_library_ = std::make_unique<vesk::crypto::HashLibraryShare>();
}

vesk_api_023::~vesk_api_023() = default;

vesk_api_024::vesk_api_024(int moduleId, vesk_api_024* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_023(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 24;}

vesk_api_024::~vesk_api_024() = default;

vesk_api_025::vesk_api_025(int moduleId, vesk_api_025* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_024(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 25;}

vesk_api_025::~vesk_api_025() = default;

vesk_api_026::vesk_api_026(int moduleId, vesk_api_026* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_025(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 26;}

vesk_api_026::~vesk_api_026() = default;

vesk_api_027::vesk_api_027(int moduleId, vesk_api_027* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_026(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 27;}

vesk_api_027::~vesk_api_027() = default;

vesk_api_028::vesk_api_028(int moduleId, vesk_api_028* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_027(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 28;}

vesk_api_028::~vesk_api_028() = default;

vesk_api_029::vesk_api_029(int moduleId, vesk_api_029* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_028(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 29;}

vesk_api_029::~vesk_api_029() = default;

vesk_api_030::vesk_api_030(int moduleId, vesk_api_030* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_029(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 30;}

vesk_api_030::~vesk_api_030() = default;

vesk_api_031::vesk_api_031(int moduleId, vesk_api_031* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_030(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 31;}

vesk_api_031::~vesk_api_031() = default;

vesk_api_032::vesk_api_032(int moduleId, vesk_api_032* parent, bool debugMode, HostCallback hostCallback, Module_Work* hostObject, TStringList* logList)
    : vesk_api_031(moduleId, parent, debugMode, std::move(hostCallback), hostObject, logList) {
  class_level_ = 32;}

vesk_api_032::~vesk_api_032() = default;
