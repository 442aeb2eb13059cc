#include "ui/qt/control_adapters.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/ui_controls.h"

namespace vesk::qt {

namespace {

const char* const kAdapterName = "vesk_control_adapter";
const char* const kOwnerProperty = "vesk_owner";

bool IsOwner(const QWidget* widget) { return widget->isWindow() || widget->property(kOwnerProperty).toBool(); }

// Qt's own parts of compound widgets (a spin box's line edit, a scroll area's
// viewport) are named "qt_..."; they are not the form's controls.
bool IsQtInternal(const QWidget* widget) { return widget->objectName().startsWith(QLatin1String("qt_")); }

// The widgets `owner` owns, depth first in creation order: everything inside
// it except separate windows and what a nested owner owns.
void CollectOwned(const QWidget* parent, std::vector<QPointer<QWidget>>& out) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (!IsQtInternal(widget)) out.emplace_back(widget);
    if (!widget->property(kOwnerProperty).toBool()) CollectOwned(widget, out);
  }
}

// What every adapter does. It is a child object of its widget, so it goes
// away with it.
template <class Base>
class WidgetAdapter : public QObject, public Base {
 public:
  explicit WidgetAdapter(QWidget* widget) : QObject(widget), widget_(widget) { setObjectName(kAdapterName); }

  // The list is taken afresh on every count, so a loop over Components sees
  // the widgets present when it started.
  int ComponentCount() const override {
    owned_.clear();
    if (IsOwner(widget_)) CollectOwned(widget_, owned_);
    return static_cast<int>(owned_.size());
  }

  TComponent* Components(int index) const override {
    if (index < 0 || index >= static_cast<int>(owned_.size())) ComponentCount();
    if (index < 0 || index >= static_cast<int>(owned_.size()))
      throw std::out_of_range("component index " + std::to_string(index) + " is out of range");
    return Control(owned_[static_cast<std::size_t>(index)].data());
  }

  TControl* Parent() const override { return Control(widget_->parentWidget()); }
  bool Enabled() const override { return !widget_->testAttribute(Qt::WA_ForceDisabled); }
  void SetEnabled(bool enabled) override { widget_->setEnabled(enabled); }

 protected:
  QWidget* widget_;

 private:
  mutable std::vector<QPointer<QWidget>> owned_;
};

class ComboBoxAdapter : public WidgetAdapter<TCustomComboBox> {
 public:
  explicit ComboBoxAdapter(QComboBox* combo) : WidgetAdapter(combo), combo_(combo) {}

  int ItemCount() const override { return combo_->count(); }
  AnsiString ItemText(int index) const override { return combo_->itemText(CheckIndex(index)).toStdString(); }
  std::intptr_t ItemValue(int index) const override {
    return static_cast<std::intptr_t>(combo_->itemData(CheckIndex(index)).toLongLong());
  }
  void ClearItems() override { combo_->clear(); }
  void AddItem(std::string_view text, std::intptr_t value) override {
    combo_->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QVariant::fromValue(static_cast<qlonglong>(value)));
  }
  int IndexOfItem(std::string_view text) const override {
    // MatchFixedString without MatchCaseSensitive: equal ignoring letter case.
    return combo_->findText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                            Qt::MatchFixedString);
  }
  int ItemIndex() const override { return combo_->currentIndex(); }
  void SetItemIndex(int index) override {
    if (index != -1) CheckIndex(index);
    combo_->setCurrentIndex(index);
  }

 private:
  int CheckIndex(int index) const {
    if (index < 0 || index >= combo_->count())
      throw std::out_of_range("item index " + std::to_string(index) + " is out of range (the combo box has " +
                              std::to_string(combo_->count()) + " items)");
    return index;
  }

  QComboBox* combo_;
};

}  // namespace

TControl* Control(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (auto* existing = widget->findChild<QObject*>(kAdapterName, Qt::FindDirectChildrenOnly))
    return dynamic_cast<TControl*>(existing);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return new ComboBoxAdapter(combo);  // owned by the widget
  return new WidgetAdapter<TControl>(widget);
}

TCustomComboBox* ComboBox(QComboBox* combo) { return dynamic_cast<TCustomComboBox*>(Control(combo)); }

QWidget* Widget(TComponent* component) {
  auto* adapter = dynamic_cast<QObject*>(component);
  return adapter != nullptr ? qobject_cast<QWidget*>(adapter->parent()) : nullptr;
}

void MarkAsOwner(QWidget* widget) {
  if (widget != nullptr) widget->setProperty(kOwnerProperty, true);
}

}  // namespace vesk::qt
