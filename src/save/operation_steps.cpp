/*
 * Builds the ApiError that OperationSteps::run throws when a step fails with a std::exception.
 */
#include "save/operation_steps.h"

#include <boost/core/demangle.hpp>
#include <typeinfo>

#include "core/json.h"

namespace haulvane::save {

// The trace names the operation, the step, and the exception's demangled dynamic type with its
// message.
ApiError OperationSteps::failure(std::string_view step, const std::exception& e) const {
  std::string trace = "Traceback (most recent step last):\n  " + operation_ + "\n    while " +
                      std::string(step) + "\n" + boost::core::demangle(typeid(e).name()) + ": " +
                      e.what();
  return ApiError(500, e.what(), JsonObject{{"trace", std::move(trace)}});
}

}  // namespace haulvane::save
