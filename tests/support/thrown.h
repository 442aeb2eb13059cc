#pragma once

// The message of the exception a step throws, for tests that check why
// something was refused.

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace vesk::test {

// What `body` throws; a test failure and "" when it returns normally.
template <class Body>
std::string Thrown(Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

}  // namespace vesk::test
