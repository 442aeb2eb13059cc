// `vesk demo`: a short story of what the library does, on a fresh embedded
// database or on the empty server database the options name, told step by
// step with each result and its time.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/commands.h"
#include "cli/session.h"
#include "rtl/ansi_string.h"
#include "rtl/stream.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// Numbers the steps from 1 in the order Step is called, keeping the count in number_ across calls.
class Story {
 public:
  // Runs one step, timing it, and prints its line: the title and what came out.
  void Step(const std::string& title, const std::function<std::string()>& body) {
    const auto start = std::chrono::steady_clock::now();
    // When body throws, nothing is printed and number_ is not advanced, because the increment
    // happens inside printf.
    const std::string result = body();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The time covers body alone. For example, a third step that took 1.24 ms prints " 3. title"
    // and then "    -> result  (1.2 ms)".
    std::printf("%2d. %s\n    -> %s  (%.1f ms)\n", ++number_, title.c_str(), result.c_str(), ms);
    // The flush makes each line appear before the next step starts.
    std::fflush(stdout);
  }

 private:
  int number_ = 0;
};

// Matches the module row with id 10 in kRegistration and the "module 10" in step 2's result.
constexpr int kModuleId = 10;

// Left in every demo folder, so that a later run may replace it.
constexpr const char* kDemoMarker = ".vesk-demo";

// Makes `folder` anew. Only a folder that an earlier run made (or an empty
// one) is removed: the name comes from the command line, and a mistyped
// folder must not lose its files.
void PrepareDemoFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // An existing path is refused when it is not a folder, or when it is a non-empty folder without
  // the marker. An empty folder, or one holding the marker, is deleted and made again.
  if (fs::exists(folder)) {
    if (!fs::is_directory(folder) ||
        (!fs::is_empty(folder) && !fs::exists(folder / kDemoMarker)))
      throw CommandFailure{folder.string() + " exists and was not made by vesk demo; give a new or empty folder", 1};
    fs::remove_all(folder);
  }
  // create_directories also makes any missing parent folders.
  fs::create_directories(folder);
  // The marker is what lets the next run accept this folder.
  std::ofstream(folder / kDemoMarker) << "made by vesk demo, replaced on the next run\n";
}

// What the host's administrator would have entered: a product of a category,
// a partner, a workplace, the module and its metadata version, statuses.
constexpr const char* kRegistration[] = {
    "insert into _vesk_kategorii_ (id, name) values (1, 'Автострахование')",
    "insert into _vesk_produkti_ (id, name, id_kategoriya, deleted) values (1, 'ОСАГО', 1, 0)",
    "insert into _vesk_partneri_ (id, name, deleted) values (1, 'Автосалон «Ромашка»', 0)",
    "insert into _vesk_rabochee_mesto_ (id, name, prefix) values (1, 'Офис на Тверской', 'ТВ')",
    "insert into _vesk_meta_data_ (id, versiya, id_product, deleted) values (1, '1.0', 1, 0)",
    "insert into _vesk_moduli_ (id, id_produkta, id_partnera, versiya, versiya_meta_data, deleted) "
    "values (10, 1, 1, '1.0.0', '1.0', 0)",
    "insert into vesk_global_raschet_statuses (id, status) values (1, 'Черновик')",
    "insert into vesk_global_raschet_statuses (id, status) values (2, 'Оформлен')",
};

}  // namespace

void AddDemoCommand(CLI::App& app, GlobalOptions& g) {
  auto* demo = app.add_subcommand(
      "demo", "the end-to-end demonstration on a fresh embedded database, or with --kind on an empty server database");
  auto folder = std::make_shared<std::string>("vesk-demo");
  demo->add_option("folder", *folder, "made anew on each run; an existing folder only when empty or made by demo")->capture_default_str();
  demo->callback([&g, folder] {
    PrepareDemoFolder(*folder);
    GlobalOptions options = g;
    // A server database named by the options, else a new embedded file.
    const bool server = !g.database.kind.empty() || !g.database.connectionString.empty();
    // For an embedded run, every database option from the command line is dropped; appDir, db and
    // create are then set below.
    if (!server) options.database = {};
    options.moduleId = 0;  // the demo registers its module itself
    options.database.appDir = std::filesystem::absolute(*folder).string();
    if (!server) {
      options.database.db = "workstation.db";
      options.database.create = true;
    }
    // where names the database in the messages and in the final line.
    const std::string where =
        server ? g.database.kind + " database " + g.database.database : options.database.appDir + "/system/workstation.db";
    std::printf("vesk demo in %s\n\n", options.database.appDir.c_str());
    Session s(options);
    auto& host = s.Api();
    // The module object is declared here, outside the steps, so that step 3 creates it and every
    // later step uses it.
    std::unique_ptr<vesk_api_032> module;
    Story story;
    int err = kOk;
    // check reads failures through the host Session, while moduleCheck reads them through the
    // module's LastMessage. Any nonzero code becomes the exit status.
    auto check = [&s](int code, const char* what) { s.Check(code, what); };
    auto moduleCheck = [&module](int code, const char* what) {
      if (code != 0) throw CommandFailure{std::string(what) + ": " + module->LastMessage(), code};
    };

    story.Step("Create the workstation database with the host's shared schema", [&] {
      // The demo's fixed ids would meet an earlier run's rows.
      if (s.HasTable("_vesk_calcs_"))
        throw CommandFailure{"the " + where + " already holds a workstation database; give an empty one", 1};
      // The schema is created only after the table check, so a reused database is refused before
      // anything is written.
      InitDatabase(s);
      return where;
    });
    story.Step("Register a product, a partner, a workplace, a module and its metadata version", [&] {
      // Each insert is checked at once, so the first failing statement stops the demo with
      // "registration".
      for (const char* sql : kRegistration) {
        host.dbExecuteQuery(err, sql);
        check(err, "registration");
      }
      // All six ids are 0, so this is a global variable, set here through the host.
      host.vrSetVariable(err, "_vesk_global_tekushi_polzovatel_id_", "1", 0, 0, 0, 0, 0, 0);
      check(err, "current user");
      return std::string("module 10 of ОСАГО for Автосалон «Ромашка», signed-in user 1");
    });
    story.Step("Open the module's API object (a child of the host's)", [&] {
      // This follows step 2 because it reads the product, partner and metadata version registered
      // for module 10.
      module = std::make_unique<vesk_api_032>(kModuleId, &host, false, HostCallback(), nullptr, nullptr);
      const int metaData = module->dbGetCurrentMetaDataID(err);
      const AnsiString product = module->dbGetCurrentProduct(err);
      moduleCheck(err, "module context");
      const AnsiString partner = module->dbGetCurrentPartner(err);
      moduleCheck(err, "module context");
      return "product " + product + ", partner " + partner + ", metadata version " + std::to_string(metaData);
    });
    story.Step("Insert two calculations and mark the second one issued", [&] {
      const long first = module->dbInsert_Empty_Calc(err);
      moduleCheck(err, "first calculation");
      const long second = module->dbInsert_Empty_Calc(err);
      moduleCheck(err, "second calculation");
      // The status text matches status 2 inserted by kRegistration.
      module->Raschet_Set_Status_t(err, static_cast<int>(second), "Оформлен");
      moduleCheck(err, "status");
      const AnsiString status = module->Raschet_Get_Status_t(err, static_cast<int>(second));
      return "calc ids " + std::to_string(first) + " and " + std::to_string(second) + ", the second is " + status;
    });
    story.Step("Keep a setting of the module and a global one", [&] {
      module->vrSetVariableCurModule(err, "last_tariff_zone", "Москва");
      moduleCheck(err, "module variable");
      const AnsiString own = module->vrGetVariableCurModule(err, "last_tariff_zone");
      // The host reads the same name with all ids 0. That read is expected to come back empty,
      // because the module's value is stored in the module's scope.
      const AnsiString global = host.vrGetVariable(err, "last_tariff_zone", 0, 0, 0, 0, 0, 0);
      return "module scope: " + own + "; global scope: \"" + global + "\" (scopes do not mix)";
    });
    story.Step("Store a print-form template in the file store and read it back", [&] {
      const std::string path = options.database.appDir + "/Полис ОСАГО.txt";
      std::string content;
      // 2000 numbered lines make a file big enough to show a real round trip; its byte count is
      // printed.
      for (int i = 0; i < 2000; ++i) content += "Строка шаблона " + std::to_string(i) + "\n";
      std::ofstream(path, std::ios::binary) << content;
      const long id = module->dbAddUpdateFileToStore(err, path, 0, false, nullptr);
      moduleCheck(err, "storing the file");
      TMemoryStream back;
      // The file is read back into memory and compared byte for byte with what was written.
      module->dbSaveFileFromStore(err, id, &back);
      moduleCheck(err, "reading the file");
      const bool same = std::string(back.Bytes().begin(), back.Bytes().end()) == content;
      return "file id " + std::to_string(id) + " \"" + module->dbGetFileNameInStore(err, id) + "\", " +
             std::to_string(content.size()) + " bytes, read back " + (same ? "identical" : "DIFFERENT");
    });
    story.Step("Keep a long memo (stored as rows of 255 characters)", [&] {
      AnsiString text;
      // 40 clauses make a text well beyond one 255-character row, so the memo spans several rows.
      for (int i = 0; i < 40; ++i) text += "Особые условия договора, пункт " + std::to_string(i + 1) + ". ";
      // With memoId at 0 the write makes a new memo, and the id the call leaves here is then used
      // for the read and the row count.
      int memoId = 0;
      module->dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
      moduleCheck(err, "writing the memo");
      AnsiString back;
      module->dbReadWriteInternalMemo(err, back, memoId, true, "_vesk_internal_memo_");
      moduleCheck(err, "reading the memo");
      // The rows are counted directly in the table to show how the text was split.
      const int rows = module->dbGetIntFromQuery(
          err, "select count(*) from _vesk_internal_memo_ where memo_id=" + std::to_string(memoId), 0);
      return "memo " + std::to_string(memoId) + ": " + std::to_string(vesk::rtl::Length(text)) +
             " characters in " + std::to_string(rows) + " rows, read back " + (back == text ? "identical" : "DIFFERENT");
    });
    story.Step("Encipher and decipher a text with the site key", [&] {
      unsigned long key[8];
      module->Shifr_Init_Internal_API_Key(key);
      const AnsiString sealed = module->Shifr_Text(err, key, "Полис ХХХ 0123456789", true);
      moduleCheck(err, "encipher");
      const AnsiString back = module->Shifr_Text(err, key, sealed, false);
      moduleCheck(err, "decipher");
      // Only the first 24 bytes of the enciphered text are shown, followed by the deciphered text.
      return sealed.substr(0, 24) + "... -> " + back;
    });
    story.Step("Write the premium in words", [&] {
      // Passes the fraction flag true, capitals false and currency code 0 (rub).
      return vesk::rtl::TrimRight(module->Summa_Propisyu(12345.67, true, false, 0));
    });
    story.Step("Check a taxpayer number and a policy's check code", [&] {
      int ignored = 0;
      // The error code of this check is discarded, and the flag is 0 with an empty bank code.
      const bool inn = module->CheckNumDoc(ignored, 1, "7707083893", 0, "");
      return std::string("INN 7707083893 is ") + (inn ? "valid" : "invalid") + ", check code of 0123456789 is " +
             module->GetCrc16ForPolisSign(err, "0123456789");
    });
    // The module's API object, a child of the host's, is released explicitly while the Session is
    // still open, before the final line.
    module.reset();
    std::printf("\ndone: the database is %s\n", where.c_str());
  });
}

}  // namespace vesk::cli
