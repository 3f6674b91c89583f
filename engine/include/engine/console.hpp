#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The one sink for console lines. The app prints to stdout; tests capture the lines instead.
class Console {
public:
    void print(std::string_view line);

    // While capturing, lines are kept (and not echoed unless echo is on).
    void startCapture(bool echo = false);
    void stopCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    bool contains(std::string_view line) const;

private:
    bool m_capturing = false;
    bool m_echo = true;
    std::vector<std::string> m_lines;
};

// Shortest form of a number with up to 14 significant digits: 90, 57.5, 76.04375.
std::string formatNumber(double value);

namespace detail {
inline void appendPiece(std::string& out, std::string_view text) { out += text; }
inline void appendPiece(std::string& out, const char* text) { out += text; }
inline void appendPiece(std::string& out, const std::string& text) { out += text; }
inline void appendPiece(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void appendPiece(std::string& out, char value) { out += value; }
template <typename T>
    requires std::is_arithmetic_v<T>
void appendPiece(std::string& out, T value) {
    out += formatNumber(static_cast<double>(value));
}
} // namespace detail

// Joins its arguments into one text, numbers in their shortest form, booleans as true/false.
template <typename... Args> std::string concat(const Args&... args) {
    std::string out;
    (detail::appendPiece(out, args), ...);
    return out;
}

Console& console();

// print("Scale factor: ", 3) prints "Scale factor: 3".
template <typename... Args> void print(const Args&... args) { console().print(concat(args...)); }

} // namespace engine
