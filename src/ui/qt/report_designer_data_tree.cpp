/*
 * Fills a drag-only tree from the caller's datasets. Each dataset gets a top row that can't be
 * selected or dragged, with one row per field of its query under it, or none when the query is
 * null. Dragging one field row carries the dataset and field names in two forms, so a drop target
 * can take either one.
 */
#include "ui/qt/report_designer_data_tree.h"

#include <QMimeData>

#include "db/cursor/field.h"
#include "db/cursor/query.h"
#include "ui/qt/report_designer_surface.h"

namespace vesk::qt {

DataTree::DataTree(const std::vector<vesk::report::DataSet>& data, QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("designer_data_tree"));
  setHeaderHidden(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  for (const auto& set : data) {
    auto* top = new QTreeWidgetItem(this, {QString::fromStdString(set.name)});
    top->setFlags(Qt::ItemIsEnabled);
    if (set.query == nullptr) continue;
    for (int i = 0; i < set.query->FieldCount(); ++i) {
      auto* field = new QTreeWidgetItem(top, {QString::fromStdString(set.query->Fields(i).FieldName())});
      field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
  }
  expandAll();
}

QStringList DataTree::mimeTypes() const { return {QLatin1String(kFieldMimeType), QStringLiteral("text/plain")}; }

QMimeData* DataTree::FieldMime(const QTreeWidgetItem* item) const {
  if (item == nullptr || item->parent() == nullptr) return nullptr;
  const QString dataSet = item->parent()->text(0), field = item->text(0);
  auto* mime = new QMimeData;
  // For dataset UserData and field Sum, the private type holds "UserData\nSum" and the plain text
  // is [UserData."Sum"].
  mime->setData(QLatin1String(kFieldMimeType), (dataSet + u'\n' + field).toUtf8());
  mime->setText(QStringLiteral("[%1.\"%2\"]").arg(dataSet, field));
  return mime;
}

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
  // A drag of several rows, or of a dataset row, gives null, and Qt's view then starts no drag.
  return items.size() == 1 ? FieldMime(items.front()) : nullptr;
}

}  // namespace vesk::qt
