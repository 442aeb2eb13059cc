#pragma once

// The example host's main window: the calcs grid of _vesk_calcs_, a journal
// of what the modules logged, and a menu running the modules of a folder.

#include <QMainWindow>
#include <QString>

#include "api/Tvesk_api.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

class HostWindow : public QMainWindow {
 public:
  // `quiet`: the window runs without a person (for a screenshot): journal
  // lines go to standard output too, and problems to standard error instead
  // of a message box.
  HostWindow(vesk_api_032& api, QString modulesFolder, int moduleId, bool quiet);

  // Loads `file` with dlopen and runs its entry point with an API object of
  // the module id. A file that is not a module gives a message, never a crash.
  // False when the module did not run or failed.
  bool RunModule(const QString& file);

  void ReloadGrid();

  // Answers one host command of a running module (see api/host_commands.h).
  void Answer(const AnsiString& command, AnsiString& answer, void* payload);

 private:
  void FillModulesMenu();
  void Journal(const QString& line);
  // A line of the library's log as the journal shows it.
  static QString JournalText(const AnsiString& logLine);
  void Problem(const QString& text);
  long CurrentCalcId() const;
  bool SelectCalcs(const std::vector<long>& ids);

  vesk_api_032& api_;
  QString modules_folder_;
  int module_id_;
  bool quiet_;
  bool close_requested_ = false;
  QTableWidget* grid_;
  QPlainTextEdit* journal_;
  QLabel* frame_;
  QMenu* modules_menu_;
};

// The host's object behind the host callback: the library knows the class
// only by name and calls it through the bound member function.
class Module_Work {
 public:
  explicit Module_Work(HostWindow& window) : window_(window) {}
  void Command(AnsiString command, void* answer, void* payload);

 private:
  HostWindow& window_;
};
