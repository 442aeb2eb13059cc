#pragma once

// Controls without a screen, for models and tests: a form or frame owns what
// it makes (in creation order, like the VCL's Components), a control sits in
// a parent control, a combo box keeps its items in memory.
//
//   vesk::ui::MemoryControl form("Form1");
//   auto& panel = form.Own<vesk::ui::MemoryControl>("Panel1", &form);
//   auto& edit = form.Own<vesk::ui::MemoryControl>("Edit1", &panel);

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_controls.h"
#include "rtl/string_list.h"

namespace vesk::ui {

// The owning, naming and parenting shared by the memory controls.
template <class Base>
class MemoryControlOf : public Base {
 public:
  explicit MemoryControlOf(std::string name = {}, TControl* parent = nullptr)
      : name_(std::move(name)), parent_(parent) {}

  const std::string& Name() const { return name_; }

  int ComponentCount() const override { return static_cast<int>(owned_.size()); }
  TComponent* Components(int index) const override { return owned_.at(static_cast<std::size_t>(index)).get(); }

  TControl* Parent() const override { return parent_; }
  void SetParent(TControl* parent) { parent_ = parent; }

  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }

  // Makes a component this one owns; it lives as long as this one.
  template <class T, class... Args>
  T& Own(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    owned_.push_back(std::move(component));
    return ref;
  }

 private:
  std::string name_;
  TControl* parent_;
  bool enabled_ = true;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

using MemoryControl = MemoryControlOf<TControl>;

class MemoryComboBox : public MemoryControlOf<TCustomComboBox> {
 public:
  using MemoryControlOf::MemoryControlOf;

  int ItemCount() const override { return items_.Count(); }
  AnsiString ItemText(int index) const override { return items_.Strings(index); }
  std::intptr_t ItemValue(int index) const override { return items_.Objects(index); }
  void ClearItems() override;
  void AddItem(std::string_view text, std::intptr_t value) override { items_.AddObject(text, value); }
  int IndexOfItem(std::string_view text) const override { return items_.IndexOf(text); }
  int ItemIndex() const override { return item_index_; }
  // -1 clears the selection; std::out_of_range for anything else outside the items.
  void SetItemIndex(int index) override;

 private:
  TStringList items_;
  int item_index_ = -1;
};

// A component that is not a control (a data module's query, a timer).
class MemoryComponent : public TComponent {
 public:
  int ComponentCount() const override { return 0; }
  TComponent* Components(int index) const override;
};

}  // namespace vesk::ui
