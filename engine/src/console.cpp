/*
 * Writes lines to standard output, keeps a copy of them while capturing so that a whole line can
 * be looked for later, and turns numbers into text.
 */
#include "engine/console.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace engine {

void Console::print(std::string_view line) {
    if (m_capturing) m_lines.emplace_back(line);
    if (!m_capturing || m_echo) {
        std::cout << line << '\n';
        std::cout.flush();
    }
}

void Console::startCapture(bool echo) {
    m_capturing = true;
    m_echo = echo;
}

void Console::stopCapture() { m_capturing = false; }

bool Console::contains(std::string_view line) const {
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Negative zero also compares equal to 0, so it gives "0" where the format below would give
    // "-0".
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
    return buffer;
}

} // namespace engine
