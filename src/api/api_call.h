#pragma once

// The one exit of every API operation: runs the body, and turns whatever it
// throws into error code 255 and the text of the failure (after an optional
// prefix) in the log. vesk_api::Operation, defined here, adds the rest of an
// operation's shape; Guarded serves the helpers outside the class.

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"

namespace vesk::api {

template <class Body, class R>
R Guarded(vesk_api& api, int& err, R failValue, Body&& body, std::string_view failurePrefix = {}) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    api.Internal_SetLastError(std::string(failurePrefix) + e.what());
  } catch (...) {
    api.Internal_SetLastError(std::string(failurePrefix) + "unknown failure");
  }
  err = kFailed;
  return failValue;
}

template <class Body>
void GuardedVoid(vesk_api& api, int& err, Body&& body, std::string_view failurePrefix = {}) {
  try {
    std::forward<Body>(body)();
    return;
  } catch (const std::exception& e) {
    api.Internal_SetLastError(std::string(failurePrefix) + e.what());
  } catch (...) {
    api.Internal_SetLastError(std::string(failurePrefix) + "unknown failure");
  }
  err = kFailed;
}

}  // namespace vesk::api

template <class R, class Body>
R vesk_api::Operation(int& err, OperationForm form, R failValue, Body&& body) {
  std::optional<SubstitutionOff> off;
  if (form.names == TableNames::Stored) off.emplace(*this);
  err = vesk::api::kOk;
  return vesk::api::Guarded(*this, err, std::move(failValue), std::forward<Body>(body), form.failurePrefix);
}

template <class Body>
void vesk_api::Operation(int& err, OperationForm form, Body&& body) {
  std::optional<SubstitutionOff> off;
  if (form.names == TableNames::Stored) off.emplace(*this);
  err = vesk::api::kOk;
  vesk::api::GuardedVoid(*this, err, std::forward<Body>(body), form.failurePrefix);
}
