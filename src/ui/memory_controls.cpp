#include "ui/memory_controls.h"

#include <stdexcept>

namespace vesk::ui {

void MemoryComboBox::ClearItems() {
  items_.Clear();
  item_index_ = -1;
}

void MemoryComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count())
    throw std::out_of_range("item index " + std::to_string(index) + " is out of range (the combo box has " +
                            std::to_string(items_.Count()) + " items)");
  item_index_ = index;
}

TComponent* MemoryComponent::Components(int index) const {
  throw std::out_of_range("component index " + std::to_string(index) + " is out of range (it owns none)");
}

}  // namespace vesk::ui
