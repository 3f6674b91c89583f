/*
 * Checks the text that prettyPrint makes of a Record, from single values to nesting far past its
 * depth limit. Small records are compared with the exact text, while others are parsed back and
 * compared with the record they came from. The deep records are built as JSON text and parsed,
 * then printed to see whether the text is whole or cut.
 */
#include "engine/pretty-print.hpp"

#include <gtest/gtest.h>

using engine::prettyPrint;
using engine::Record;

// The members are not in alphabetical order, so sorting them would fail here. A whole double such
// as 1.0 prints without a fraction, and empty containers stay on one line.
TEST(PrettyPrint, NestedRecordInItsMemberOrder) {
    Record record = {
        {"soundOn", true},
        {"gameMode", nullptr},
        {"defaultMasterVolume", 1.0},
        {"volume", 0.1},
        {"speed", 76.04375},
        {"count", -3},
        {"name", "say \"hi\"\n"},
        {"empty", Record::object()},
        {"none", Record::array()},
        {"languages", {{{"code", "en"}, {"name", "English"}}, {{"code", "de"}, {"name", "Deutsch"}}}}};
    EXPECT_EQ(prettyPrint(record), R"({
  "soundOn": true,
  "gameMode": null,
  "defaultMasterVolume": 1,
  "volume": 0.1,
  "speed": 76.04375,
  "count": -3,
  "name": "say \"hi\"\n",
  "empty": {},
  "none": [],
  "languages": [
    {
      "code": "en",
      "name": "English"
    },
    {
      "code": "de",
      "name": "Deutsch"
    }
  ]
})");
}

TEST(PrettyPrint, ScalarsAndEmptyContainersStandAlone) {
    const std::vector<std::pair<Record, std::string>> cases = {
        {Record(57.5), "57.5"},   {Record(90.0), "90"},         {Record(12345678901234LL), "12345678901234"},
        {Record(false), "false"}, {Record("text"), "\"text\""}, {Record::object(), "{}"},
        {Record::array(), "[]"},  {Record(nullptr), "null"},
    };
    for (const auto& [record, expected] : cases)
        EXPECT_EQ(prettyPrint(record), expected);
}

// Covers what is easily lost on the way: text beyond ASCII, a tab, a control character that JSON
// must escape, and empty containers inside each other.
TEST(PrettyPrint, OutputReadsBackAsTheSameRecord) {
    const std::vector<Record> cases = {
        {{"a", {{"b", {1, 2.5, "three", nullptr, true}}}}, {"c", Record::array()}},
        {{"ünïcode", "Grüße"}, {"tab", "a\tb"}, {"control", std::string("\x01", 1)}},
        Record::array({Record::object(), Record::array({Record::array()})}),
    };
    for (const Record& record : cases) {
        EXPECT_EQ(Record::parse(prettyPrint(record)), record) << prettyPrint(record);
    }
}

namespace {

// Lists or objects nested `levels` deep around a 1, read without a depth limit.
Record nested(int levels, bool objects) {
    std::string text;
    for (int level = 0; level < levels; ++level)
        text += objects ? "{\"a\":" : "[";
    // The 1 sits at the innermost level, so finding it in the output shows that printing got to
    // the bottom. With two levels of objects the text is {"a":{"a":1}}.
    text += "1";
    text.append(static_cast<std::size_t>(levels), objects ? '}' : ']');
    return Record::parse(text);
}

} // namespace

TEST(PrettyPrint, DeepRecordsAreCutShortInsteadOfOverflowingOrGrowingWithoutBound) {
    struct Case {
        int levels;
        bool objects;
        bool whole; // printed to the end
    };
    // The limit is checked from both sides: 64 levels print whole, 65 are cut.
    const Case cases[] = {
        {64, false, true},     {64, true, true},      {65, false, false},   {65, true, false},
        {10000, false, false}, {30000, false, false}, {30000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + (c.objects ? " objects" : " lists"));
        const std::string text = prettyPrint(nested(c.levels, c.objects));
        // 64 levels of two-space indent on a line each, twice over: a few kilobytes at most.
        EXPECT_LT(text.size(), 20000u);
        if (c.whole) {
            EXPECT_EQ(Record::parse(text), nested(c.levels, c.objects));
        } else {
            EXPECT_NE(text.find(c.objects ? "{...}" : "[...]"), std::string::npos);
            // The input holds no other 1, so its absence proves that the innermost value was left
            // out.
            EXPECT_EQ(text.find('1'), std::string::npos);
        }
    }
}
