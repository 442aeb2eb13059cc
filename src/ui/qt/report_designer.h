#pragma once

// The report designer window: the design surface of the template's pages,
// the object inspector, the data tree of the caller's datasets, a live
// preview over that data, undo and redo, and Save, which hands the document
// to the caller. In setup mode the objects only move and resize. The window
// is not modal; Closed() tells the caller it is gone.

#include <QMainWindow>
#include <functional>
#include <vector>

#include "print/report_engine.h"
#include "report/fr3_document.h"

class QTabBar;
class QTabWidget;
class QUndoStack;

namespace vesk::qt {

class DataTree;
struct DesignState;
class DesignSurface;
class LivePreview;
class ObjectInspector;

struct DesignerOptions {
  QString caption;                             // the form's name
  std::vector<vesk::report::DataSet> data;     // UserData, UserData_2, ...
  bool setupMode = false;                      // only positions and sizes change
  // Stores the document; throws with the reason when nothing was stored.
  std::function<void(const vesk::report::Fr3Document&)> save;
};

class ReportDesigner : public QMainWindow {
  Q_OBJECT

 public:
  ReportDesigner(vesk::report::Fr3Document document, DesignerOptions options, QWidget* owner = nullptr);
  ~ReportDesigner() override;

  const vesk::report::Fr3Document& Document() const { return document_; }
  DesignSurface* Surface() const { return surface_; }
  ObjectInspector* Inspector() const { return inspector_; }
  DataTree* Data() const { return data_tree_; }
  LivePreview* Preview() const { return preview_; }
  QUndoStack* UndoStack() const { return undo_; }
  // The window's command `name` (designer_save, designer_band_MasterData, designer_add_memo, ...).
  QAction* Command(const char* name) const;

  void Select(vesk::report::ItemRef item);
  vesk::report::ItemRef Selection() const;
  void ShowPage(int page);
  // Makes `change` one undoable step named `label` and selects what it
  // returns. A change that throws leaves the document as it was and shows why.
  bool Edit(const QString& label, const std::function<vesk::report::ItemRef(vesk::report::Fr3Document&)>& change,
            int mergeId = -1);
  // The Save command: false (with the reason shown) when the caller's save failed.
  bool Save();

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  void AddBand(vesk::report::BandKind kind);
  void AddObject(vesk::report::ObjectKind kind);
  void DeleteSelection();
  void Restore(const DesignState& state);
  void Refresh(vesk::report::ItemRef selection);
  void RefreshPreviewSoon();
  void ShowStatus(vesk::report::ItemRef item);
  void ShowError(const QString& text);
  vesk::report::ItemRef TargetBand() const;

  vesk::report::Fr3Document document_;
  DesignerOptions options_;
  QUndoStack* undo_;
  QTabWidget* tabs_;
  QTabBar* pages_;
  DesignSurface* surface_;
  ObjectInspector* inspector_;
  DataTree* data_tree_;
  LivePreview* preview_;
  bool preview_stale_ = true;
};

}  // namespace vesk::qt
