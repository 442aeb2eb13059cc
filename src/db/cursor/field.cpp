#include "db/cursor/field.h"

#include <climits>

#include "db/db_error.h"
#include "db/sql/jet_dates.h"
#include "db/cursor/query.h"

using vesk::db::IsBlobType;
using vesk::db::IsDateTimeType;
using vesk::db::IsFloatType;
using vesk::db::IsIntegerType;
using vesk::db::IsStringType;
using Kind = Variant::Kind;
using CellKind = vesk::db::Cell::Kind;

namespace {

// The common kinds are tested first: the readers ask for every value.
bool IsTextType(TFieldType t) {
  return t == TFieldType::ftString || t == TFieldType::ftMemo || IsStringType(t) || t == TFieldType::ftFmtMemo;
}
bool IsFloatKind(TFieldType t) { return t == TFieldType::ftFloat || IsFloatType(t); }

TDateTime TextToDateTime(const std::string& text) {
  if (auto dt = vesk::db::ParseStoredDateTime(text)) return *dt;
  throw vesk::rtl::ConvertError("'" + text + "' is not a valid date and time");
}

}  // namespace

TField::TField(TADOQuery& owner, int index, const TFieldDef& def, bool readOnly)
    : owner_(&owner),
      index_(index),
      name_(def.Name()),
      type_(def.DataType()),
      size_(def.Size()),
      read_only_(readOnly) {}

Variant TField::Stored() const { return owner_->StoredValue(index_); }

bool TField::IsNull() const {
  const vesk::db::Cell* c = owner_->BrowseCell(index_);
  return c ? c->kind == vesk::db::Cell::Kind::Null : Stored().IsNull();
}

Variant TField::FromStored(const Variant& stored) const {
  const Kind k = stored.kind();
  if (k == Kind::Null) return stored;
  try {
    if (IsTextType(type_)) return k == Kind::Text ? stored : Variant(stored.AsString());
    if (IsIntegerType(type_)) return k == Kind::Int ? stored : Variant(stored.AsInt64());
    if (IsFloatType(type_)) return k == Kind::Float ? stored : Variant(stored.AsFloat());
    if (type_ == TFieldType::ftBoolean) return Variant(stored.AsBoolean());
    if (IsDateTimeType(type_))
      return Variant(k == Kind::Text ? TextToDateTime(stored.AsString()) : TDateTime(stored.AsFloat()));
    if (IsBlobType(type_)) return k == Kind::Blob ? stored : Variant(stored.AsBytes());
  } catch (const vesk::rtl::ConvertError&) {
    // What another tool stored that does not fit the declared type is shown
    // as it is; only reading it as that type fails.
  }
  return stored;
}

Variant TField::ToStored(const Variant& v) const {
  if (v.IsNull()) return v;
  if (IsTextType(type_)) return Variant(v.AsString());
  if (IsIntegerType(type_)) return Variant(v.AsInt64());
  if (IsFloatType(type_)) return Variant(v.AsFloat());
  if (type_ == TFieldType::ftBoolean) return Variant(static_cast<std::int64_t>(v.AsBoolean() ? 1 : 0));
  if (IsDateTimeType(type_))
    return Variant(v.kind() == Kind::Text ? TextToDateTime(v.AsString()).Value() : v.AsDateTime().Value());
  if (IsBlobType(type_)) return Variant(v.AsBytes());
  return v;
}

// The readers go straight to the fetched cell when it already holds the
// field's kind, which is nearly always; the rest converts through Variant.

AnsiString TField::AsString() const {
  const vesk::db::Cell* c = owner_->BrowseCell(index_);
  if (c && c->kind == CellKind::Text && IsTextType(type_)) return std::string(owner_->CellBytes(*c));
  const Variant v = FromStored(Stored());
  if (v.kind() == Kind::DateTime) {
    if (type_ == TFieldType::ftDate) return vesk::rtl::DateToStr(v.AsDateTime());
    if (type_ == TFieldType::ftTime) return vesk::rtl::TimeToStr(v.AsDateTime());
  }
  return v.AsString();
}

int TField::AsInteger() const {
  const vesk::db::Cell* c = owner_->BrowseCell(index_);
  if (c && c->kind == CellKind::Int && c->i >= INT_MIN && c->i <= INT_MAX) return static_cast<int>(c->i);
  return FromStored(Stored()).AsInteger();
}

std::int64_t TField::AsLargeInt() const {
  const vesk::db::Cell* c = owner_->BrowseCell(index_);
  if (c && c->kind == CellKind::Int) return c->i;
  return FromStored(Stored()).AsInt64();
}

double TField::AsFloat() const {
  const vesk::db::Cell* c = owner_->BrowseCell(index_);
  if (c && c->kind == CellKind::Float && IsFloatKind(type_)) return c->f;
  return FromStored(Stored()).AsFloat();
}

bool TField::AsBoolean() const { return FromStored(Stored()).AsBoolean(); }

TDateTime TField::AsDateTime() const {
  const Variant v = FromStored(Stored());
  if (v.kind() == Kind::Text) return TextToDateTime(v.AsString());
  return v.AsDateTime();
}

Variant TField::AsVariant() const { return FromStored(Stored()); }

void TField::SetAsString(std::string_view v) { SetAsVariant(Variant(std::string(v))); }
void TField::SetAsInteger(int v) { SetAsVariant(Variant(v)); }
void TField::SetAsLargeInt(std::int64_t v) { SetAsVariant(Variant(v)); }
void TField::SetAsFloat(double v) { SetAsVariant(Variant(v)); }
void TField::SetAsBoolean(bool v) { SetAsVariant(Variant(v)); }
void TField::SetAsDateTime(TDateTime v) { SetAsVariant(Variant(v)); }
void TField::Clear() { SetAsVariant(Variant()); }

void TField::SetAsVariant(const Variant& v) {
  Variant stored;
  try {
    stored = ToStored(v);
  } catch (const vesk::rtl::ConvertError& e) {
    throw vesk::rtl::ConvertError(std::string(e.what()) + " (field '" + name_ + "' of type " +
                                  vesk::db::FieldTypeName(type_) + ")");
  }
  owner_->SetStoredValue(index_, std::move(stored));
}

void TField::LoadFromStream(TStream& source) {
  TMemoryStream copy;
  copy.CopyFrom(source, 0);
  Bytes bytes = copy.Bytes();
  if (IsTextType(type_))
    SetAsVariant(Variant(std::string(bytes.begin(), bytes.end())));
  else
    SetAsVariant(Variant(std::move(bytes)));
}

void TField::SaveToStream(TStream& target) const {
  const Variant v = FromStored(Stored());
  if (v.IsNull()) return;
  const Bytes bytes = v.AsBytes();
  if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TField::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileStream::fmOpenRead);
  LoadFromStream(file);
}

void TField::SaveToFile(const std::string& path) const {
  TFileStream file(path, TFileStream::fmCreate);
  SaveToStream(file);
}
