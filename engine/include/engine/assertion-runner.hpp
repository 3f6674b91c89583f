#pragma once

#include "engine/record.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Console;

// A value as an assertion sees it: unset, a flag, a number or a text. Numbers compare exactly; values of
// different kinds are never equal (1 is not true, 3 is not "3").
class CheckValue {
public:
    enum class Kind { unset, flag, number, text, record };

    CheckValue() = default;
    CheckValue(std::nullopt_t) {}
    CheckValue(bool flag) : m_kind(Kind::flag), m_flag(flag) {}
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) CheckValue(T number)
        : m_kind(Kind::number), m_number(static_cast<double>(number)) {}
    CheckValue(const char* text) : m_kind(Kind::text), m_text(text) {}
    CheckValue(std::string_view text) : m_kind(Kind::text), m_text(text) {}
    CheckValue(const std::string& text) : m_kind(Kind::text), m_text(text) {}
    template <typename T> CheckValue(const std::optional<T>& value) {
        if (value) *this = CheckValue(*value);
    }
    // null is unset; objects and lists compare by their JSON text.
    CheckValue(const Record& record);

    Kind kind() const { return m_kind; }
    // "unset", "true", "57.5", "\"basic\"".
    std::string describe() const;
    friend bool operator==(const CheckValue& a, const CheckValue& b);

private:
    Kind m_kind = Kind::unset;
    bool m_flag = false;
    double m_number = 0;
    std::string m_text;
};

// Handed to each check. An assertion that fails ends the check at once (by throwing a type of the
// runner's own: a check must not swallow every exception). `what` names the value in the failure line.
class Checker {
public:
    void assertTrue(const CheckValue& actual, std::string_view what = {});
    void assertFalse(const CheckValue& actual, std::string_view what = {}); // exactly false
    void assertOff(const CheckValue& actual, std::string_view what = {});   // false or unset
    void assertUnset(const CheckValue& actual, std::string_view what = {});
    void assertEquals(const CheckValue& expected, const CheckValue& actual, std::string_view what = {});
    [[noreturn]] void fail(std::string_view message);
    // Ends the check as skipped.
    [[noreturn]] void skip(std::string_view reason);

    int assertions() const { return m_assertions; }

private:
    void expect(bool holds, std::string_view expected, const CheckValue& actual, std::string_view what);
    int m_assertions = 0;
};

struct Check {
    std::string name{};
    std::function<void(Checker&)> run{};
};

struct CheckSuite {
    std::string name{};
    std::vector<Check> checks{};
};

enum class CheckOutcome { passed, failed, error, skipped };

struct CheckResult {
    std::string name{};
    CheckOutcome outcome = CheckOutcome::passed;
    std::string message; // empty for a passed check
};

struct SuiteResult {
    std::string suite{};
    int assertions = 0;
    int passed = 0;
    int failed = 0;
    int errors = 0;
    int skipped = 0;
    std::vector<CheckResult> checks{}; // in the order run
    bool allPassed() const { return failed == 0 && errors == 0 && skipped == 0; }
};

// Runs every check of a suite in order and writes to the console:
//   Suite config/self-check: 5 checks
//   ..F.E
//   19 assertions; 3 passed, 1 failed, 1 errors, 0 skipped
//   FAIL lives: maxLives: expected 3, got 4
//   ERROR spawn types: <what the exception said>
// A check that throws anything else than a failed assertion or a skip is an error.
SuiteResult runSuite(const CheckSuite& suite, Console& console);

class AssertionRunner {
public:
    explicit AssertionRunner(Console& console) : m_console(console) {}
    void addSuite(CheckSuite suite) { m_suites.push_back(std::move(suite)); }
    // Every suite added, in that order.
    std::vector<SuiteResult> run() const;

private:
    Console& m_console;
    std::vector<CheckSuite> m_suites;
};

} // namespace engine
