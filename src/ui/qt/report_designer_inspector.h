#pragma once

// The report designer's object inspector: the selected band's or object's
// name, position and size (millimetres), and by kind its text, font, frame,
// fill, alignment, display format, dataset or picture. Each change is handed
// to the window as one undoable edit; in setup mode only the position and
// size can change.

#include <QScrollArea>
#include <functional>
#include <vector>

#include "report/fr3_document.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vesk::qt {

class ObjectInspector : public QScrollArea {
  Q_OBJECT

 public:
  // Applies `change` to the shown item as one undoable step named `label`.
  using Change = std::function<void(vesk::report::Fr3Document&, vesk::report::ItemRef)>;
  using Edit = std::function<void(const QString& label, const Change& change)>;

  ObjectInspector(const vesk::report::Fr3Document& document, QStringList dataSets, Edit edit, QWidget* parent = nullptr);

  // Shows `item` as the document has it now (nothing for no item).
  void Show(vesk::report::ItemRef item);
  void SetGeometryOnly(bool geometryOnly);
  // Takes what the text field holds (it is taken when it loses the focus).
  void CommitPending() { CommitText(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QDoubleSpinBox* Millimetres(const char* name);
  QToolButton* ColorButton(const char* name, bool allowNone, const std::function<void(const QColor&)>& chosen);
  void SetButtonColor(QToolButton* button, const QColor& color);
  void Apply(const QString& label, const Change& change);
  void CommitBounds(const QDoubleSpinBox* changed);
  void CommitText();
  void CommitFont();
  void CommitFrame();
  void CommitAlignment();
  void CommitFormat();
  void LoadPicture();

  const vesk::report::Fr3Document& document_;
  QStringList data_sets_;
  Edit edit_;
  vesk::report::ItemRef item_;
  bool loading_ = false;
  bool geometry_only_ = false;

  QLabel* kind_;
  QLineEdit* name_;
  QDoubleSpinBox *left_, *top_, *width_, *height_;
  QGroupBox *text_group_, *font_group_, *frame_group_, *fill_group_, *align_group_, *format_group_, *data_group_,
      *picture_group_;
  QPlainTextEdit* text_;
  QComboBox* font_name_;
  QSpinBox* font_size_;
  QCheckBox *bold_, *italic_, *underline_, *strike_;
  QToolButton* font_color_;
  QCheckBox *frame_left_, *frame_top_, *frame_right_, *frame_bottom_;
  QDoubleSpinBox* frame_width_;
  QToolButton* frame_color_;
  QToolButton* fill_;
  QComboBox *h_align_, *v_align_;
  QComboBox *format_kind_, *format_string_;
  QLineEdit* decimal_separator_;
  QComboBox* data_set_;
  QPushButton* picture_load_;
  QColor font_color_value_, frame_color_value_, fill_value_;
};

}  // namespace vesk::qt
