/*
 * Turns a record into indented text, two spaces a level, by walking it once and appending to a
 * single string. prettyPrint starts the walk at depth 0; appendValue calls itself for what objects
 * and arrays hold and writes the other kinds straight out.
 */
#include "engine/pretty-print.hpp"

#include "engine/console.hpp"

#include <cmath>

namespace engine {

namespace {

void appendValue(std::string& out, const Record& value, int depth) {
    auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); };
    auto quoted = [](const std::string& text) {
        // Going through dump gives keys and texts the same JSON escapes, and broken UTF-8 is
        // replaced where dump would otherwise throw.
        return Record(text).dump(-1, ' ', false, Record::error_handler_t::replace);
    };
    // Past the depth that no file of ours reaches, a container stands as a placeholder, so that neither
    // the recursion nor the indentation can grow without bound.
    const bool tooDeep = depth >= maximumRecordDepth;
    switch (value.type()) {
    case Record::value_t::object: {
        if (value.empty() || tooDeep) {
            // Emptiness is asked first, so an empty container prints in full even at the depth
            // limit.
            out += value.empty() ? "{}" : "{...}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            // The separator goes before each member but the first, so none trails the last.
            if (!first) out += ",\n";
            first = false;
            indent(depth + 1);
            out += quoted(key);
            out += ": ";
            appendValue(out, member, depth + 1);
        }
        out += '\n';
        indent(depth);
        out += '}';
        return;
    }
    case Record::value_t::array: {
        if (value.empty() || tooDeep) {
            out += value.empty() ? "[]" : "[...]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ",\n";
            first = false;
            indent(depth + 1);
            appendValue(out, element, depth + 1);
        }
        out += '\n';
        indent(depth);
        out += ']';
        return;
    }
    case Record::value_t::number_float: {
        double number = value.get<double>();
        // JSON cannot write infinity or NaN, so both come out as null.
        out += std::isfinite(number) ? formatNumber(number) : "null";
        return;
    }
    case Record::value_t::string:
        out += quoted(value.get<std::string>());
        return;
    default:
        // Booleans, null and whole numbers print exactly.
        out += value.dump();
        return;
    }
}

} // namespace

std::string prettyPrint(const Record& record) {
    std::string out;
    appendValue(out, record, 0);
    return out;
}

} // namespace engine
