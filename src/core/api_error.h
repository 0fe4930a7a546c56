#pragma once
// The one exception type for answers a route gives on purpose. Any other
// exception that leaves a route becomes a 500 answer with its what() text.

#include <stdexcept>
#include <string>

#include <boost/json/object.hpp>

namespace haulvane {

class ApiError : public std::runtime_error {
 public:
  // `extra` members ("hint", "trace", ...) are added beside "error".
  ApiError(int status, std::string message, boost::json::object extra = {})
      : std::runtime_error(message), status_(status), extra_(std::move(extra)) {}

  int status() const { return status_; }
  const boost::json::object& extra() const { return extra_; }

 private:
  int status_;
  boost::json::object extra_;
};

}  // namespace haulvane
