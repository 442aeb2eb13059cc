#pragma once

// The few things the control helpers need of a form's controls, free of any
// toolkit: a component's owned components, a control's parent and enabled
// state, a combo box's items with an integer value each, its selection and
// lookup by text. The Qt module adapts its widgets to these; memory_controls.h
// has an implementation without a screen.

#include <cstdint>
#include <string_view>

#include "rtl/ansi_string.h"

// Something a form or frame owns. An owner lists what it owns in creation order.
class TComponent {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() = default;

  virtual int ComponentCount() const = 0;
  // The component `index` (0 .. ComponentCount()-1) this one owns.
  virtual TComponent* Components(int index) const = 0;
};

// A component with a place on the screen: inside its parent control (null at
// a window), enabled or not in its own right.
class TControl : public TComponent {
 public:
  virtual TControl* Parent() const = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class TCustomComboBox : public TControl {
 public:
  virtual int ItemCount() const = 0;
  virtual AnsiString ItemText(int index) const = 0;
  // The integer an item carries (0 when none was given).
  virtual std::intptr_t ItemValue(int index) const = 0;
  virtual void ClearItems() = 0;
  virtual void AddItem(std::string_view text, std::intptr_t value) = 0;
  // The first item whose text equals `text` ignoring letter case, -1 when none.
  virtual int IndexOfItem(std::string_view text) const = 0;
  // The selected item, -1 when none.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
};
