/*
 * Runs suites of named checks and prints a row of marks, the totals and the details of what did
 * not pass. A check gets a fresh Checker; the first assertion that does not hold throws a
 * CheckStop, which leaves the check's function and becomes a CheckResult in runSuite. Values are
 * compared and worded through CheckValue. Exceptions from a check are caught, so the checks and
 * suites after it still run.
 */
#include "engine/assertion-runner.hpp"

#include "engine/console.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace engine {

namespace {

// Not derived from std::exception, so a check that catches std::exception around its own code does
// not swallow a failed assertion or a skip.
struct CheckStop {
    CheckOutcome outcome;
    std::string message;
};

} // namespace

// Null and discarded records take no branch and leave the members at their defaults. Numbers
// become doubles, so whole numbers above 2^53 may compare equal to a neighbour: 9007199254740993
// turns into 9007199254740992.
CheckValue::CheckValue(const Record& record) {
    if (record.is_boolean()) {
        *this = CheckValue(record.get<bool>());
    } else if (record.is_number()) {
        *this = CheckValue(record.get<double>());
    } else if (record.is_string()) {
        *this = CheckValue(record.get<std::string>());
    } else if (!record.is_null() && !record.is_discarded()) {
        m_kind = Kind::record;
        m_text = record.dump(-1, ' ', false, Record::error_handler_t::replace);
    }
}

std::string CheckValue::describe() const {
    switch (m_kind) {
    case Kind::unset:
        return "unset";
    case Kind::flag:
        return m_flag ? "true" : "false";
    case Kind::number: {
        // The console's short form, unless it hides a difference that made an assertion fail.
        std::string text = formatNumber(m_number);
        // Reading the text back shows whether it lost digits. 0.1 + 0.2 shortened to 0.3 would
        // read back as another double, so 0.30000000000000004 is printed. NaN differs even from
        // itself and needs the second test.
        if (std::strtod(text.c_str(), nullptr) == m_number || !std::isfinite(m_number)) return text;
        char precise[32];
        std::snprintf(precise, sizeof precise, "%.17g", m_number);
        return precise;
    }
    case Kind::text:
        return "\"" + m_text + "\"";
    case Kind::record:
        return m_text;
    }
    return "unset";
}

// Kinds are never converted: the number 1 equals neither true nor the text "1". NaN is unequal to
// itself, as usual for doubles.
bool operator==(const CheckValue& a, const CheckValue& b) {
    if (a.m_kind != b.m_kind) return false;
    switch (a.m_kind) {
    case CheckValue::Kind::unset:
        return true;
    case CheckValue::Kind::flag:
        return a.m_flag == b.m_flag;
    case CheckValue::Kind::number:
        return a.m_number == b.m_number;
    case CheckValue::Kind::text:
    case CheckValue::Kind::record:
        return a.m_text == b.m_text;
    }
    return false;
}

// Counts before testing, so the assertion that ends a check is in the total too. A failure reads
// like "lives: expected 3, got 2".
void Checker::expect(bool holds, std::string_view expected, const CheckValue& actual, std::string_view what) {
    ++m_assertions;
    if (holds) return;
    std::string message = what.empty() ? std::string() : concat(what, ": ");
    message += concat("expected ", expected, ", got ", actual.describe());
    throw CheckStop{CheckOutcome::failed, std::move(message)};
}

void Checker::assertTrue(const CheckValue& actual, std::string_view what) {
    expect(actual == CheckValue(true), "true", actual, what);
}

void Checker::assertFalse(const CheckValue& actual, std::string_view what) {
    expect(actual == CheckValue(false), "false", actual, what);
}

// Accepts false and unset, but not the number 0 or an empty text.
void Checker::assertOff(const CheckValue& actual, std::string_view what) {
    expect(actual == CheckValue(false) || actual.kind() == CheckValue::Kind::unset, "off", actual, what);
}

void Checker::assertUnset(const CheckValue& actual, std::string_view what) {
    expect(actual.kind() == CheckValue::Kind::unset, "unset", actual, what);
}

void Checker::assertEquals(const CheckValue& expected, const CheckValue& actual, std::string_view what) {
    expect(expected == actual, expected.describe(), actual, what);
}

void Checker::fail(std::string_view message) {
    ++m_assertions;
    throw CheckStop{CheckOutcome::failed, std::string(message)};
}

// Counts no assertion itself; those made before the skip stay in the suite's total.
void Checker::skip(std::string_view reason) {
    throw CheckStop{CheckOutcome::skipped, std::string(reason)};
}

SuiteResult runSuite(const CheckSuite& suite, Console& console) {
    SuiteResult result;
    result.suite = suite.name;
    console.print(concat("Suite ", suite.name, ": ", suite.checks.size(), " checks"));

    std::string marks;
    for (const Check& check : suite.checks) {
        // Lives outside the try block so that its assertion count can still be read after a check
        // was stopped by an exception.
        Checker checker;
        CheckResult outcome{check.name, CheckOutcome::passed, {}};
        try {
            // Caught below like an exception of the check itself, so an empty function counts as
            // an error and not as a pass.
            if (!check.run) throw std::logic_error("check has no function");
            check.run(checker);
        } catch (const CheckStop& stop) {
            outcome.outcome = stop.outcome;
            outcome.message = stop.message;
        } catch (const std::exception& error) {
            outcome.outcome = CheckOutcome::error;
            outcome.message = error.what();
        } catch (...) {
            outcome.outcome = CheckOutcome::error;
            outcome.message = "unknown exception";
        }
        result.assertions += checker.assertions();
        switch (outcome.outcome) {
        case CheckOutcome::passed:
            ++result.passed;
            marks += '.';
            break;
        case CheckOutcome::failed:
            ++result.failed;
            marks += 'F';
            break;
        case CheckOutcome::error:
            ++result.errors;
            marks += 'E';
            break;
        case CheckOutcome::skipped:
            ++result.skipped;
            marks += 'S';
            break;
        }
        result.checks.push_back(std::move(outcome));
    }

    console.print(marks);
    console.print(concat(result.assertions, " assertions; ", result.passed, " passed, ", result.failed,
                         " failed, ", result.errors, " errors, ", result.skipped, " skipped"));
    for (const CheckResult& check : result.checks) {
        std::string_view label;
        switch (check.outcome) {
        case CheckOutcome::passed:
            // Goes on with the loop, not just out of the switch, so passed checks print no line.
            continue;
        case CheckOutcome::failed:
            label = "FAIL ";
            break;
        case CheckOutcome::error:
            label = "ERROR ";
            break;
        case CheckOutcome::skipped:
            label = "SKIP ";
            break;
        }
        console.print(concat(label, check.name, ": ", check.message));
    }
    return result;
}

std::vector<SuiteResult> AssertionRunner::run() const {
    std::vector<SuiteResult> results;
    for (const CheckSuite& suite : m_suites)
        results.push_back(runSuite(suite, m_console));
    return results;
}

} // namespace engine
