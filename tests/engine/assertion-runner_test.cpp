/*
 * Feeds small check suites to engine::runSuite and engine::AssertionRunner and compares the
 * captured console lines and the returned counts with literal expectations. Two layers of
 * assertions meet here: the inner Checker calls are the subject, and some of them fail on purpose,
 * while the outer gtest macros judge what was reported about them. A suite goes in with a console,
 * each check body runs against a Checker, and the outcome comes back both as text and as a
 * SuiteResult. Each test, and each row of the table test, starts with its own capturing console,
 * so lines from one run can't satisfy another.
 */
#include "engine/assertion-runner.hpp"

#include "engine/console.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::Check;
using engine::Checker;
using engine::CheckOutcome;
using engine::CheckSuite;
using engine::CheckValue;

namespace {

struct Captured {
    // The member console is already constructed when this body runs, so capture is on before a
    // test can hand the console to a suite.
    Captured() { console.startCapture(); }
    engine::Console console;
};

} // namespace

TEST(AssertionRunner, PassingSuiteWritesHeaderMarksAndSummary) {
    Captured out;
    // Three checks holding one, two and two assertions: the marks line has one dot per check,
    // while the summary counts all five assertions.
    CheckSuite suite{"config/self-check",
                     {{"lives", [](Checker& t) { t.assertEquals(3, 3); }},
                      {"types",
                       [](Checker& t) {
                           t.assertEquals("basic", std::string("basic"));
                           t.assertEquals("bomb", "bomb");
                       }},
                      {"flags", [](Checker& t) {
                           // An empty optional passes as off, and the assertion still counts
                           // towards the five.
                           t.assertOff(std::optional<bool>());
                           t.assertTrue(true);
                       }}}};
    engine::SuiteResult result = engine::runSuite(suite, out.console);

    EXPECT_EQ(out.console.lines(),
              (std::vector<std::string>{"Suite config/self-check: 3 checks", "...",
                                        "5 assertions; 3 passed, 0 failed, 0 errors, 0 skipped"}));
    EXPECT_TRUE(result.allPassed());
    EXPECT_EQ(result.assertions, 5);
    EXPECT_EQ(result.passed, 3);
}

TEST(AssertionRunner, ChecksThatDoNotPassGetAMarkAndALineEach) {
    Captured out;
    // Set only by the statement after the failing assertion, so it stays false exactly when a
    // failed assertion leaves the check body at once.
    bool ranPastFailure = false;
    // The marks ".FESF." follow the order of the checks: pass, fail, error, skip, fail, pass. Of
    // the six assertions, one comes from "first", two from "lives", whose third is not reached,
    // one from "broken" and one from "last"; the skip and fail calls together add the sixth.
    CheckSuite suite{"suite",
                     {{"first", [](Checker& t) { t.assertTrue(true); }},
                      {"lives",
                       [&](Checker& t) {
                           // A label shows up only when its assertion fails: "level lives" appears
                           // in no expected line, while "arcade lives" becomes the prefix of the
                           // failure text.
                           t.assertEquals(1, 1, "level lives");
                           t.assertEquals(3, 4, "arcade lives");
                           ranPastFailure = true;
                           t.assertEquals(1, 1);
                       }},
                      {"broken",
                       [](Checker& t) {
                           t.assertTrue(true);
                           // An exception that doesn't come from an assertion makes the check an
                           // error instead of a failure, and its what() text becomes the detail.
                           // The checks after it still run.
                           throw std::runtime_error("table missing");
                       }},
                      {"later", [](Checker& t) { t.skip("not on this platform"); }},
                      {"plain fail", [](Checker& t) { t.fail("reason given"); }},
                      {"last", [](Checker& t) { t.assertOff(false, "endlessMode"); }}}};
    engine::SuiteResult result = engine::runSuite(suite, out.console);

    EXPECT_FALSE(ranPastFailure);
    EXPECT_EQ(out.console.lines(),
              (std::vector<std::string>{
                  "Suite suite: 6 checks", ".FESF.", "6 assertions; 2 passed, 2 failed, 1 errors, 1 skipped",
                  "FAIL lives: arcade lives: expected 3, got 4", "ERROR broken: table missing",
                  "SKIP later: not on this platform", "FAIL plain fail: reason given"}));
    EXPECT_FALSE(result.allPassed());
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(result.checks.size(), 6u);
    EXPECT_EQ(result.checks[1].outcome, CheckOutcome::failed);
    EXPECT_EQ(result.checks[2].outcome, CheckOutcome::error);
    EXPECT_EQ(result.checks[3].outcome, CheckOutcome::skipped);
}

// Runs each assertion as the only check of a suite, so the result's first check carries the
// message of that assertion alone.
TEST(AssertionRunner, AssertionsCompareKindAndValue) {
    struct Case {
        const char* what;
        std::function<void(Checker&)> assertion;
        std::string failure; // empty: passes
    };
    // The lambdas further down hold this record by reference, so it has to outlive the table of
    // cases. The "list" entry is a list with one element, which a failure prints as [1].
    engine::Record record = {{"on", true}, {"three", 3}, {"name", "basic"}, {"list", {1}}};
    // Numbers compare exactly and across int and double: 3 equals 3.0, but 0.1 + 0.2 differs from
    // 0.3 in its last digits, and the message prints enough of them to show it. Kinds don't
    // convert, so 1 is not true and "3" is not 3.
    const std::vector<Case> cases = {
        {"equal numbers", [](Checker& t) { t.assertEquals(3, 3.0); }, ""},
        {"close is not equal", [](Checker& t) { t.assertEquals(0.3, 0.1 + 0.2); },
         "expected 0.3, got 0.30000000000000004"},
        {"number is not a flag", [](Checker& t) { t.assertEquals(1, true); }, "expected 1, got true"},
        {"number is not a text", [](Checker& t) { t.assertEquals("3", 3); }, "expected \"3\", got 3"},
        {"unset is not false", [](Checker& t) { t.assertFalse(std::nullopt); }, "expected false, got unset"},
        {"off takes unset", [](Checker& t) { t.assertOff(std::optional<bool>()); }, ""},
        {"off refuses true", [](Checker& t) { t.assertOff(std::optional<bool>(true), "x"); },
         "x: expected off, got true"},
        {"unset refuses a text", [](Checker& t) { t.assertUnset(std::optional<std::string>("de")); },
         "expected unset, got \"de\""},
        {"true refuses unset", [](Checker& t) { t.assertTrue(std::optional<bool>()); },
         "expected true, got unset"},
        {"record members",
         [&](Checker& t) {
             t.assertTrue(record["on"]);
             t.assertEquals(3, record["three"]);
             t.assertEquals("basic", record["name"]);
             // The record has no "missing" member, so value() gives back the default, an empty
             // Record, which has to count as unset.
             t.assertUnset(record.value("missing", engine::Record()));
         },
         ""},
        {"record list", [&](Checker& t) { t.assertEquals(2, record["list"]); }, "expected 2, got [1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Captured out;
        engine::SuiteResult result = engine::runSuite({"s", {{"c", c.assertion}}}, out.console);
        // An empty string marks a row that should pass. If such a row fails, the last console line
        // is added to the gtest output, since that is where the detail of a failed check stands.
        if (c.failure.empty()) {
            EXPECT_TRUE(result.allPassed()) << out.console.lines().back();
        } else {
            // The stored message is the bare text, without the "FAIL c: " that precedes it on the
            // console.
            ASSERT_EQ(result.failed, 1);
            EXPECT_EQ(result.checks[0].message, c.failure);
        }
    }
}

TEST(AssertionRunner, RunsEverySuiteInTheOrderAdded) {
    Captured out;
    engine::AssertionRunner runner(out.console);
    runner.addSuite({"one", {{"a", [](Checker& t) { t.assertTrue(true); }}}});
    // A suite without checks still gets its header line and its entry in the results.
    runner.addSuite({"two", {}});
    std::vector<engine::SuiteResult> results = runner.run();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].suite, "one");
    EXPECT_EQ(results[1].suite, "two");
    EXPECT_TRUE(out.console.contains("Suite one: 1 checks"));
    EXPECT_TRUE(out.console.contains("Suite two: 0 checks"));
}
