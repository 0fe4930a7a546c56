#pragma once
// The JSON value type used everywhere: objects keep insertion order, integers
// and doubles stay apart.

#include <boost/json.hpp>

namespace haulvane {
using Json = boost::json::value;
using JsonObject = boost::json::object;
using JsonArray = boost::json::array;
}  // namespace haulvane
