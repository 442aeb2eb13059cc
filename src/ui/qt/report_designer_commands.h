#pragma once

// The report designer's undo steps. A step keeps the template's bytes and the
// selection before and after it: a restore is a fresh read, so undo and redo
// always give a document the engine reads, whatever the edit touched.

#include <QUndoCommand>
#include <functional>
#include <string>

#include "report/fr3_document.h"

namespace vesk::qt {

struct DesignState {
  std::string bytes;
  vesk::report::ItemRef selection;
};

class DocumentEdit : public QUndoCommand {
 public:
  // Steps with the same positive `mergeId` on the same item become one
  // (the arrow keys' moves). `restore` puts a state back.
  DocumentEdit(const QString& label, DesignState before, DesignState after, int mergeId,
               std::function<void(const DesignState&)> restore);

  void undo() override;
  void redo() override;
  int id() const override { return merge_id_; }
  bool mergeWith(const QUndoCommand* other) override;

 private:
  DesignState before_, after_;
  int merge_id_;
  std::function<void(const DesignState&)> restore_;
  bool done_ = true;  // pushed after the change was made
};

}  // namespace vesk::qt
