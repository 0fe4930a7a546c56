#pragma once
// The steps of one save operation (loading a slot, saving it, a restore, a
// reset): a failure inside a step becomes ApiError 500 with the message and a
// "trace" naming the operation and the step, which the interface shows to the
// player. ApiErrors thrown on purpose pass through unchanged.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/api_error.h"

namespace haulvane::save {

class OperationSteps {
 public:
  explicit OperationSteps(std::string operation) : operation_(std::move(operation)) {}

  // f()'s result; ApiError 500 with the trace when f throws anything but ApiError.
  template <class F>
  auto run(std::string_view step, F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const ApiError&) {
      throw;
    } catch (const std::exception& e) {
      throw failure(step, e);
    }
  }

 private:
  ApiError failure(std::string_view step, const std::exception& e) const;

  std::string operation_;
};

}  // namespace haulvane::save
