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

using Bytes = std::vector<std::uint8_t>;

class Variant {
 public:
  enum class Kind { Null, Int, Float, Bool, Text, Blob, DateTime };

  Variant() = default;
  Variant(std::int64_t v) : v_(v) {}
  Variant(int v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(double v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(Bytes v) : v_(std::move(v)) {}
  Variant(TDateTime v) : v_(v) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }

  /// Integers and floats as decimal text (FloatToStr), booleans "True"/"False",
  /// date-times with DateTimeToStr, bytes as they are.
  std::string AsString() const;
  /// Floats are rounded to the nearest; booleans read as 1 and 0.
  std::int64_t AsInt64() const;
  int AsInteger() const;
  double AsFloat() const;
  /// Numbers are true when non-zero; texts "True"/"False" (any case), "1"/"0".
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  Bytes AsBytes() const;

  bool operator==(const Variant& other) const = default;

 private:
  std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, TDateTime> v_;
};
