#pragma once

// TList: an ordered list of untyped pointers the caller owns, as modules hand
// datasets to the report operations.

#include <stdexcept>
#include <vector>

class TList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void* Items(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
  }
  int Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
  }
  void Clear() { items_.clear(); }

 private:
  std::vector<void*> items_;
};
