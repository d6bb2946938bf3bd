// TraceCompare.h — comparing two traces frame by frame, field by field.
//
// A trace line is one JSON object (sim/Trace.h). Its fields are
// flattened into paths ("player.x", "pieces[1].visible", "caption.color[3]") with their
// values as written, so two lines from the same writer compare exactly, digit for digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill {

using TraceFields = std::vector<std::pair<std::string, std::string>>;  // path, value text

// The fields of one JSON object in the order written; nothing (and `error` set) when the
// text is not one well-formed JSON object.
std::optional<TraceFields> flattenTraceLine(std::string_view line, std::string& error);

struct FieldDifference {
    std::string field;
    std::string expected;  // "(absent)" when the line has no such field
    std::string got;
};

// Every field in which `got` differs from `expected`: the state hash first when it
// differs, then the others in the expected line's order, then fields only `got` has.
std::vector<FieldDifference> compareTraceFields(const TraceFields& expected, const TraceFields& got);

}  // namespace quill
