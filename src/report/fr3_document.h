#pragma once

// An editable .fr3 template. It keeps the XML tree as read, with every text
// as the file wrote it, so that elements and attributes the engine does not
// understand, the order of attributes and the spacing between elements are
// written back unchanged; an edit touches only the attributes it sets, and
// writes them the way the format does (fr3_writer.h). A template written
// without edits is the same bytes, except that an empty element <X></X>
// comes back as <X/> and an element's attributes in single quotes in double
// ones.
//
// Pages, bands and objects are reached by position, as the reader numbers
// them (fr3_names.h): Template() is the document read by the engine's own
// reader, so what the designer shows is what prints.
//
//   Fr3Document doc(bytes, log);
//   ItemRef memo = doc.AddObject({0, 1}, ObjectKind::Memo, QRectF(0, 0, 200, 20));
//   doc.SetText(memo, QStringLiteral("[UserData.\"name\"]"));
//   std::string saved = doc.Write();

#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/report_engine.h"
#include "report/fr3_model.h"

namespace vesk::report {

// A page (band and object -1), a band of a page (object -1) or an object of
// a band, by position.
struct ItemRef {
  int page = -1, band = -1, object = -1;

  bool IsBand() const { return band >= 0 && object < 0; }
  bool IsObject() const { return object >= 0; }
  ItemRef Band() const { return {page, band, -1}; }
  bool operator==(const ItemRef&) const = default;
};

// A report component's name and place in template units: a band's top and
// height within its page, an object's box within its band.
struct ComponentBounds {
  QString name;
  QRectF rect;
};

class Fr3Document {
 public:
  // A new report: one A4 page in portrait with 10 mm margins and no bands.
  Fr3Document();
  // Reads a template; Fr3Error with the reason when the bytes are not one.
  // `log` hears what the engine leaves out (once, here).
  explicit Fr3Document(std::string_view bytes, const ReportLog& log = {});
  ~Fr3Document();
  Fr3Document(Fr3Document&&) noexcept;
  Fr3Document& operator=(Fr3Document&&) noexcept;

  // The template as the engine reads the document now.
  const ReportTemplate& Template() const;
  // The template's bytes.
  std::string Write() const;
  // Puts back what Write returned earlier (undo).
  void Restore(std::string_view bytes);

  const ReportPage& PageAt(int page) const { return Template().pages.at(static_cast<std::size_t>(page)); }
  const Band& BandAt(ItemRef item) const;
  const ReportObject& ObjectAt(ItemRef item) const;
  // The band or object of that name (letter case ignored).
  std::optional<ItemRef> Find(const QString& name) const;
  // An attribute's text; empty when the element has none.
  QString Attribute(ItemRef item, const char* name) const;
  bool HasAttribute(ItemRef item, const char* name) const;
  // A name no element of the report has: prefix + the lowest free number.
  QString FreeName(const QString& prefix) const;

  // Edits. Each throws std::invalid_argument for an item that does not exist.
  void SetAttribute(ItemRef item, const char* name, const QString& value);
  void RemoveAttribute(ItemRef item, const char* name);
  // An object's box, or a band's top and height (its left and width follow the page).
  void SetBounds(ItemRef item, const QRectF& rect);
  // Throws std::invalid_argument when the name is empty, not an identifier or taken.
  void SetName(ItemRef item, const QString& name);
  void SetText(ItemRef item, const QString& text);
  void SetFont(ItemRef item, const FontSpec& font);
  void SetFrame(ItemRef item, const FrameSpec& frame);
  void SetFill(ItemRef item, const QColor& color);
  void SetAlignment(ItemRef item, HAlign h, VAlign v);
  void SetDisplayFormat(ItemRef item, const DisplayFormat& format);
  // The image stored in a picture object (as a bitmap every workstation reads).
  void SetPicture(ItemRef item, const QImage& image);
  // A band's dataset; empty unbinds it.
  void SetBandDataSet(ItemRef band, const QString& dataSet);

  // A band below the lowest band of the page, as wide as the paper between the margins.
  ItemRef AddBand(int page, BandKind kind, double height = 22.67718);
  // An object in a band, named as the designer names new ones (Memo1, Line2, ...).
  ItemRef AddObject(ItemRef band, ObjectKind kind, const QRectF& rect);
  // A memo showing dataSet."field" at `at` in the band.
  ItemRef AddFieldMemo(ItemRef band, QPointF at, const QString& dataSet, const QString& field);
  // Moves an object into another band at `topLeft` of that band; returns its new place.
  ItemRef MoveToBand(ItemRef object, ItemRef band, QPointF topLeft);
  // Removes a band with its objects, or an object.
  void Delete(ItemRef item);

  // Every band and object of every page, each band before its objects, in the
  // order of the template, with the engine's bounds rule: objects their box,
  // bands their top and height across the printable width.
  std::vector<ComponentBounds> Components() const;
  // Sets what Components() reports for the component named `name` (letter case
  // ignored); false when there is none.
  bool SetComponentBounds(const QString& name, const QRectF& rect);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::report
