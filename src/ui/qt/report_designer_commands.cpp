/*
 * Swaps whole saved states through the restore callback: undo hands it the before state and redo
 * the after state, except for the first redo, which QUndoStack::push makes at once while the
 * change is already in place.
 */
#include "ui/qt/report_designer_commands.h"

namespace vesk::qt {

DocumentEdit::DocumentEdit(const QString& label, DesignState before, DesignState after, int mergeId,
                           std::function<void(const DesignState&)> restore)
    : QUndoCommand(label), before_(std::move(before)), after_(std::move(after)), merge_id_(mergeId), restore_(std::move(restore)) {}

void DocumentEdit::undo() { restore_(before_); }

void DocumentEdit::redo() {
  if (done_) {
    done_ = false;
    return;
  }
  restore_(after_);
}

bool DocumentEdit::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const DocumentEdit*>(other);
  // Merges only when the next step starts on the selection this one ended on; this step keeps its
  // own before state.
  if (next == nullptr || next->id() != id() || next->before_.selection != after_.selection) return false;
  after_ = next->after_;
  return true;
}

}  // namespace vesk::qt
