#include "engine/pretty-print.hpp"

#include <gtest/gtest.h>

using engine::prettyPrint;
using engine::Record;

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
