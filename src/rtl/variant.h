#pragma once

/// @file
/// Variant: the value of a field or parameter. Conversions between the kinds
/// follow the VCL's field access: null reads as "", 0, false and date 0; a text
/// that is not a number, a date or a boolean throws vesk::rtl::ConvertError.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "rtl/date_time.h"

/// The bytes of a blob value.
using Bytes = std::vector<std::uint8_t>;

/// A value of one of the kinds a field or parameter holds (see the file's description).
class Variant {
 public:
  /// The kind of value held.
  enum class Kind { Null, Int, Float, Bool, Text, Blob, DateTime };

  /// Null.
  Variant() = default;
  ///@{
  /// A value of the argument's kind: integers are Int, a text or C string Text,
  /// bytes Blob.
  Variant(std::int64_t v) : v_(v) {}
  Variant(int v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(double v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(Bytes v) : v_(std::move(v)) {}
  Variant(TDateTime v) : v_(v) {}
  ///@}

  /// The kind held.
  Kind kind() const { return static_cast<Kind>(v_.index()); }
  /// Whether the value is null.
  bool IsNull() const { return kind() == Kind::Null; }

  /// Integers and floats as decimal text (FloatToStr), booleans "True"/"False",
  /// date-times with DateTimeToStr, bytes as they are.
  std::string AsString() const;
  /// Floats are rounded to the nearest; booleans read as 1 and 0.
  std::int64_t AsInt64() const;
  /// AsInt64 as int; ConvertError beyond int.
  int AsInteger() const;
  /// The value as a float; booleans read as 1 and 0, date-times as their OLE date.
  double AsFloat() const;
  /// Numbers are true when non-zero; texts "True"/"False" (any case), "1"/"0".
  bool AsBoolean() const;
  /// The value as a date-time: numbers as OLE dates, texts parsed (StrToDateTime).
  TDateTime AsDateTime() const;
  /// The value's bytes: a blob as it is, anything else as the bytes of AsString.
  Bytes AsBytes() const;

  /// Equal kind and value.
  bool operator==(const Variant& other) const = default;

 private:
  std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, TDateTime> v_;
};
