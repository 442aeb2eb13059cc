/*
 * Shows the workstation's calcs grid, a journal, and a menu of the module libraries found in the
 * modules folder. Choosing a menu entry calls RunModule, which loads the library, makes a per-run
 * API object bound to a Module_Work, and calls the module's entry point. While the module runs,
 * each host command it sends comes back through Module_Work::Command to Answer, which reads or
 * changes the grid. When the entry point returns, the API object is destroyed before the library
 * is unloaded, and the log lines it gathered are copied into the journal. close_requested_ is
 * cleared at the start of each run and set only by the close command.
 */
#include "host_window.h"

#include <dlfcn.h>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "api/host_commands.h"
#include "db/cursor/query.h"
#include "vesk_module.h"

namespace hc = vesk::api::host_command;

namespace {

// The library's texts reach Qt through std::string and are read as UTF-8.
QString Q(const AnsiString& text) { return QString::fromStdString(text); }

// The four columns come in the order of the grid's headers. The left join keeps a calc without a
// status, whose status cell is then empty.
constexpr const char* kGridStatement =
    "select c.id, c.id_module, c.date_add, s.status from _vesk_calcs_ c "
    "left join vesk_global_raschet_statuses s on s.id=c.status_id where c.deleted=0 order by c.id";

// dlclose on every way out of RunModule.
struct LibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace

// A null answer pointer is replaced by a local that is thrown away, so Answer always gets a
// reference to write to.
void Module_Work::Command(AnsiString command, void* answer, void* payload) {
  AnsiString ignored;
  window_.Answer(command, answer != nullptr ? *static_cast<AnsiString*>(answer) : ignored, payload);
}

HostWindow::HostWindow(vesk_api_032& api, QString modulesFolder, int moduleId, bool quiet)
    : api_(api), modules_folder_(std::move(modulesFolder)), module_id_(moduleId), quiet_(quiet) {
  setWindowTitle("Рабочее место: расчёты");
  grid_ = new QTableWidget(0, 4);
  grid_->setHorizontalHeaderLabels({"calc_id", "Модуль", "Создан", "Статус"});
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();
  journal_ = new QPlainTextEdit;
  journal_->setReadOnly(true);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(grid_);
  split->addWidget(journal_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  setCentralWidget(split);

  modules_menu_ = menuBar()->addMenu("Модули");
  // The menu is rebuilt each time it opens, so libraries added to the folder later appear without
  // restarting the host.
  connect(modules_menu_, &QMenu::aboutToShow, this, [this] { FillModulesMenu(); });
  auto* view = menuBar()->addMenu("Вид");
  view->addAction("Обновить грид", this, [this] { ReloadGrid(); });
  frame_ = new QLabel("Фрейм: —");
  statusBar()->addWidget(frame_);
  statusBar()->addPermanentWidget(new QLabel(QString("Модуль %1, папка %2").arg(module_id_).arg(modules_folder_)));
  FillModulesMenu();
  ReloadGrid();
}

void HostWindow::FillModulesMenu() {
  modules_menu_->clear();
  // Only regular files matching *.so are listed, sorted by name; each action keeps its absolute
  // path.
  const QFileInfoList files = QDir(modules_folder_).entryInfoList({"*.so"}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    const QString path = file.absoluteFilePath();
    modules_menu_->addAction(file.fileName(), this, [this, path] { RunModule(path); });
  }
  // An empty folder gives one disabled entry, so the menu is never blank.
  if (files.isEmpty()) modules_menu_->addAction("(нет модулей в " + modules_folder_ + ")")->setEnabled(false);
}

void HostWindow::ReloadGrid() {
  int err = 0;
  // On failure the grid is left as it was and no cursor is closed.
  TADOQuery* rows = api_.dbGetCursor(err, kGridStatement, 1, 1);
  if (err != 0) {
    Problem("Грид расчётов не прочитан: " + Q(api_.LastMessage()));
    return;
  }
  // The current id is read before the rows are cleared, so a refresh keeps the same calc current;
  // if that calc is gone, nothing is selected.
  const long current = CurrentCalcId();
  grid_->setRowCount(0);
  for (; !rows->Eof(); rows->Next()) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int column = 0; column < 4; ++column)
      grid_->setItem(row, column, new QTableWidgetItem(Q(rows->Fields(column).AsString())));
  }
  // err is overwritten here and not checked.
  api_.dbCloseCursor(err, rows);
  grid_->resizeColumnsToContents();
  SelectCalcs({current});
}

long HostWindow::CurrentCalcId() const {
  const int row = grid_->currentRow();
  // Returns 0 when there is no current row or no cell; toLong also gives 0 for text that is not a
  // number.
  return row < 0 || grid_->item(row, 0) == nullptr ? 0 : grid_->item(row, 0)->text().toLong();
}

// The first matching row becomes the current cell and the rest are added to the selection. The
// result is true only when the match count equals ids.size(): {5, 5} matches one row, 1 ≠ 2, so it
// is false.
bool HostWindow::SelectCalcs(const std::vector<long>& ids) {
  grid_->clearSelection();
  int found = 0;
  for (int row = 0; row < grid_->rowCount(); ++row) {
    if (std::find(ids.begin(), ids.end(), grid_->item(row, 0)->text().toLong()) == ids.end()) continue;
    if (found++ == 0) grid_->setCurrentCell(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else grid_->selectionModel()->select(grid_->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  return found == static_cast<int>(ids.size());
}

QString HostWindow::JournalText(const AnsiString& logLine) {
  // Every line of the library's log carries "Error: " (the workstations'
  // format); a line that says it is information is shown as such.
  static const std::string kLabel = "Error: ";
  static const std::string kInformation = "Информация";
  // For example, "x Error: Информация: y" becomes "x Информация: y", while "x Error: other" is
  // shown unchanged.
  const std::size_t at = logLine.find(kLabel);
  if (at == std::string::npos || logLine.compare(at + kLabel.size(), kInformation.size(), kInformation) != 0)
    return Q(logLine);
  return Q(logLine.substr(0, at) + logLine.substr(at + kLabel.size()));
}

void HostWindow::Journal(const QString& line) {
  journal_->appendPlainText(line);
  if (quiet_) std::printf("%s\n", line.toLocal8Bit().constData());
}

void HostWindow::Problem(const QString& text) {
  Journal(text);
  std::fprintf(stderr, "example_host: %s\n", text.toLocal8Bit().constData());
  if (!quiet_) QMessageBox::warning(this, windowTitle(), text);
}

bool HostWindow::RunModule(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  // Clearing any earlier error makes the dlerror text at the failure below belong to this dlopen.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here rather than during the run. The unique_ptr unloads
  // the library on every return, and it does so after the inner block has destroyed moduleApi.
  std::unique_ptr<void, LibraryCloser> library(dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    Problem(QString("Модуль %1 не загружен: это не библиотека модуля (%2)").arg(name, dlerror()));
    return false;
  }
  auto entry = reinterpret_cast<VeskModuleEntry>(dlsym(library.get(), VESK_MODULE_ENTRY_NAME));
  if (entry == nullptr) {
    Problem(QString("Модуль %1 не запущен: в нём нет точки входа %2").arg(name, VESK_MODULE_ENTRY_NAME));
    return false;
  }

  Journal("Запуск модуля " + name);
  close_requested_ = false;
  // The log and work are declared outside the block so they outlive moduleApi, which holds
  // pointers to both.
  TStringList log;
  Module_Work work(*this);
  int result = 0;
  AnsiString message;
  {
    // The module's API object lives while the module runs, and goes before
    // the module's code is unloaded.
    vesk_api_032 moduleApi(module_id_, &api_, false, BindHostCallback(&Module_Work::Command, &work), &work, &log);
    // Warnings reach the journal while the module is still running, ahead of its log lines.
    moduleApi.Err_Warn_Handler = [this](void*, void*, AnsiString message, AnsiString, bool) {
      Journal("  Предупреждение: " + Q(message));
    };
    // An exception becomes code 255, and its text is put in the API object so the message line
    // below picks it up.
    try {
      result = entry(&moduleApi);
    } catch (const std::exception& e) {
      result = 255;
      moduleApi.Internal_SetLastError(std::string("модуль выбросил исключение: ") + e.what());
    } catch (...) {
      result = 255;
      moduleApi.Internal_SetLastError("модуль выбросил исключение");
    }
    // The message is copied while moduleApi still exists.
    message = moduleApi.LastMessage();
  }
  for (const AnsiString& line : log.Lines()) Journal("  " + JournalText(line));
  if (result != 0) {
    Problem(QString("Модуль %1 завершился с кодом %2: %3").arg(name).arg(result).arg(Q(message)));
    return false;
  }
  Journal(close_requested_ ? "Модуль " + name + " закрыт" : "Модуль " + name + " отработал");
  return true;
}

// The payload type depends on the command: long* for the current calc, TStringList* for selected
// ids, AnsiString* for the frame name, QWidget** for the main form. An unknown command answers
// kHostError.
void HostWindow::Answer(const AnsiString& command, AnsiString& answer, void* payload) {
  const std::string_view c = command;
  if (c == hc::kRefreshMainGrid) {
    ReloadGrid();
  } else if (c == hc::kGetCurrentCalcId) {
    *static_cast<long*>(payload) = CurrentCalcId();
  } else if (c == hc::kSetCurrentCalcId) {
    // The grid is reloaded first so a calc the module has just inserted can be found and selected.
    ReloadGrid();
    if (!SelectCalcs({*static_cast<const long*>(payload)})) answer = AnsiString(vesk::api::kHostError);
  } else if (c == hc::kGetSelectedCalcIds) {
    auto* ids = static_cast<TStringList*>(payload);
    for (const QModelIndex& row : grid_->selectionModel()->selectedRows())
      ids->Add(grid_->item(row.row(), 0)->text().toStdString());
  } else if (c == hc::kSetSelectedCalcIds) {
    std::vector<long> ids;
    for (const AnsiString& id : static_cast<TStringList*>(payload)->Lines()) ids.push_back(std::stol(id));
    if (!SelectCalcs(ids)) answer = AnsiString(vesk::api::kHostError);
  } else if (c == hc::kActivateFrameByName) {
    frame_->setText("Фрейм: " + Q(*static_cast<const AnsiString*>(payload)));
    Journal("  " + frame_->text());
  } else if (c == hc::kGetMainForm) {
    // This host's main form is its QMainWindow; a module casts it back.
    *static_cast<QWidget**>(payload) = this;
  } else if (c == hc::kCloseModule) {
    close_requested_ = true;  // unloaded once its entry point returns
  } else {
    Journal("  Команда не поддерживается: " + Q(command));
    answer = AnsiString(vesk::api::kHostError);
  }
}
