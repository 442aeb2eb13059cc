#pragma once

// The values the address form writes into the separated address list (its
// names are in separated_address.h).

namespace vesk::kladr::address {

inline constexpr const char* kYes = "Да";
inline constexpr const char* kNo = "Нет";         // also the entry that chooses nothing at a level
inline constexpr const char* kBuilding = "к";     // корпус
inline constexpr const char* kStructure = "стр";  // строение
inline constexpr const char* kManualOn = "1";
inline constexpr const char* kManualOff = "0";
inline constexpr const char* kOk = "Ок";  // "Кнопка": how the form was closed
inline constexpr const char* kCancel = "Отмена";

}  // namespace vesk::kladr::address
