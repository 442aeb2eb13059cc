#pragma once

// The report designer's data tree: the datasets the caller passed
// (UserData, UserData_2, ...) with their fields. A field dragged onto a band
// becomes a memo showing it.

#include <QTreeWidget>
#include <vector>

#include "print/report_engine.h"

namespace vesk::qt {

class DataTree : public QTreeWidget {
  Q_OBJECT

 public:
  DataTree(const std::vector<vesk::report::DataSet>& data, QWidget* parent = nullptr);

  // What a drag of `item` carries; empty for a dataset.
  QMimeData* FieldMime(const QTreeWidgetItem* item) const;

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;
};

}  // namespace vesk::qt
