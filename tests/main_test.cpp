// The game's binary as a player starts it, with damaged folders and odd options.

#include "support/child-process.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::ChildOutcome;
using testing_support::TempDir;

namespace {

// Enough for a sanitizer build on a busy machine; a game that blocks is stopped here.
constexpr int runSeconds = 90;

// A nested or truncated file is still a regular file with bad content, while a directory or FIFO
// puts another kind of thing at the path. The FIFO is the case that can hang: a plain open for
// reading waits until some process opens the other end, and nobody here does.
enum class Damage { nested, directory, fifo, truncated };
enum class Folder { resources, data };

// The rows of the table below fill these fields by position, so a change of their order has to be
// made there too.
struct HostileFile {
    // Ends the generated test's name, so it has to be unique in the table and keep to letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    Folder folder;
    const char* file; // below the folder
    Damage damage;
    // Has to contain "{file}": the test replaces it without checking, and std::string::replace
    // throws std::out_of_range when find returns npos.
    const char* line; // printed once; "{file}" stands for the file's full path
};

// GoogleTest finds this through the argument's namespace and uses it in failure texts; otherwise
// it would dump the struct's raw bytes.
void PrintTo(const HostileFile& file, std::ostream* out) {
    *out << file.name;
}

// A JSON object whose one member is nested 30 000 levels deep.
std::string deeplyNested() {
    constexpr std::size_t levels = 30000;
    // The brackets balance, so the text is well-formed JSON and its depth alone is at fault, far
    // past the 64 levels the expected messages speak of. It is 60 018 characters long: 17 for the
    // opening, 30 000 for each kind of bracket and one closing brace.
    return "{\"achievements\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
}

// GoogleTest builds a new fixture for each row, so no row sees the damage done by another.
class HostileFileTest : public ::testing::TestWithParam<HostileFile> {
protected:
    // Has to stay the first member: members are initialised in the order of declaration, and the
    // two paths below are built from this one.
    TempDir temp;
    fs::path resources = temp.path() / "resources";
    fs::path data = temp.path() / "data";
};

} // namespace

// The game starts, shows the menu and ends normally, and says which file was wrong and how.
TEST_P(HostileFileTest, GameGoesOnToTheMenuAndNamesTheFile) {
    const HostileFile& c = GetParam();
    testing_support::linkResources(resources);
    // The game is not left to create this folder itself, because the damaged file has to lie in it
    // before the start.
    fs::create_directories(data);
    const fs::path file = (c.folder == Folder::resources ? resources : data) / c.file;
    // Read before the removal, since the truncated case needs the original bytes. The other cases
    // don't use it, and in the rows of the data folder there is no such file yet.
    const std::string whole = testing_support::readFile(file);
    // Never write through a link: it leads into the build's own resource folder.
    fs::remove(file);
    switch (c.damage) {
    case Damage::nested:
        std::ofstream(file) << deeplyNested();
        break;
    case Damage::directory:
        fs::create_directory(file);
        break;
    case Damage::fifo:
        // mkfifo fails with EEXIST if anything is left at the path, so this depends on the removal
        // above. Mode 0600 lets the same user's child process open it, so the refusal comes from
        // the kind of file and not from its permissions.
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        break;
    case Damage::truncated:
        // Half of an empty file is the same empty file, which would leave nothing truncated to
        // test.
        ASSERT_FALSE(whole.empty());
        // Integer division rounds down, so a file of 1001 bytes keeps its first 500. The header
        // stays in place and the data breaks off later.
        std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() / 2);
        break;
    }
    // Kept in the temporary folder, so a picture from an earlier run can't satisfy the check
    // below.
    const fs::path shot = temp.path() / "menu.png";
    // Sounds are read when first played: the play button's click plays one, then the menu is shot.
    std::ofstream(temp.path() / "run.script") << "1000 tap 240 160\n1300 shot " << shot.string() << "\n";

    // The run ends at 1500, 200 ms after the shot and 500 ms after the tap, so both script lines
    // are due before the end.
    const ChildOutcome outcome =
        testing_support::runGame({"--headless", "--until", "1500", "--data-dir", data.string(), "--resources",
                                  resources.string(), "--script", (temp.path() / "run.script").string()},
                                 runSeconds);

    // Stops the test here on failure, because the output of a run that crashed or was stopped says
    // little about the messages checked below.
    ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe() << "\n" << outcome.output;
    EXPECT_TRUE(fs::exists(shot)) << "the frames went on to the menu";
    std::string line = c.line;
    // The 6 is the length of "{file}". For FontFifo the line becomes "Font file", the full path of
    // system.ttf under the resources folder, then "is a FIFO --> The system font is used".
    line.replace(line.find("{file}"), 6, file.string());
    // The added newline pins the end of the message, so extra words after it fail the test. The
    // start is not pinned, so a prefix on the line would pass.
    EXPECT_NE(outcome.output.find(line + "\n"), std::string::npos) << outcome.output;
    // The first and last places of the path are the same only if it is printed once. Both would
    // also be npos if it were missing, but then the check above has already failed. The ".bad"
    // names in the stored record messages carry no folder, so they don't count as a second
    // mention.
    EXPECT_EQ(outcome.output.find(file.string()), outcome.output.rfind(file.string()))
        << "one line names the file\n"
        << outcome.output;
}

// The ending differs with the damage as well as the file: nested settings are moved aside at the
// next save, while a FIFO in the same place is just not read. For pictures it depends on which of
// the pair is damaged, as the plain one and its @3x twin stand in for each other.
INSTANTIATE_TEST_SUITE_P(
    DamagedFolders, HostileFileTest,
    ::testing::Values(
        HostileFile{"SettingsNestedDeep", Folder::data, "quillberySettings.json", Damage::nested,
                    "Stored record {file} is nested deeper than 64 levels --> Moved aside to "
                    "quillberySettings.json.bad at the next save"},
        HostileFile{"RatePromptNestedDeep", Folder::data, "rate-prompt.json", Damage::nested,
                    "Stored record {file} is nested deeper than 64 levels --> Moved aside to "
                    "rate-prompt.json.bad at the next save"},
        HostileFile{"GamesServiceNestedDeep", Folder::data, "games-service.json", Damage::nested,
                    "Stored record {file} is nested deeper than 64 levels --> Moved aside to "
                    "games-service.json.bad at the next save"},
        HostileFile{"SettingsFifo", Folder::data, "quillberySettings.json", Damage::fifo,
                    "Stored record {file} is a FIFO --> Not read"},
        HostileFile{"DeploymentNestedDeep", Folder::resources, "deployment.json", Damage::nested,
                    "Deployment file {file} is nested deeper than 64 levels --> Return default values"},
        HostileFile{"DeploymentDirectory", Folder::resources, "deployment.json", Damage::directory,
                    "Deployment file {file} is a directory --> Return default values"},
        HostileFile{"DeploymentFifo", Folder::resources, "deployment.json", Damage::fifo,
                    "Deployment file {file} is a FIFO --> Return default values"},
        HostileFile{"TranslationsNestedDeep", Folder::resources, "scene/translations.json", Damage::nested,
                    "Translation file {file} is nested deeper than 64 levels --> No texts loaded"},
        HostileFile{"TranslationsFifo", Folder::resources, "scene/translations.json", Damage::fifo,
                    "Translation file {file} is a FIFO --> No texts loaded"},
        HostileFile{"SoundDirectory", Folder::resources, "scene/game/sounds/playButtonSound.ogg",
                    Damage::directory, "Audio: cannot load {file}: is a directory"},
        HostileFile{"SoundFifo", Folder::resources, "scene/game/sounds/playButtonSound.ogg", Damage::fifo,
                    "Audio: cannot load {file}: is a FIFO"},
        HostileFile{"AnalyticsLogFifo", Folder::data, "analytics.jsonl", Damage::fifo,
                    "Analytics log {file} is a FIFO --> Events are not kept"},
        HostileFile{"AnalyticsLogDirectory", Folder::data, "analytics.jsonl", Damage::directory,
                    "Analytics log {file} is a directory --> Events are not kept"},
        HostileFile{"MusicFifo", Folder::resources, "scene/game/sounds/Busy Day At The Market-LOOP.ogg",
                    Damage::fifo, "Audio: cannot load {file}: is a FIFO"},
        HostileFile{"PictureTwinFifo", Folder::resources, "scene/menu/img/background@3x.jpg", Damage::fifo,
                    "Picture file {file} is a FIFO --> The plain picture is drawn instead"},
        HostileFile{"PictureDirectory", Folder::resources, "scene/menu/img/background.jpg", Damage::directory,
                    "Picture file {file} is a directory --> Its twin is drawn at three times its size"},
        HostileFile{"FontFifo", Folder::resources, "system.ttf", Damage::fifo,
                    "Font file {file} is a FIFO --> The system font is used"},
        HostileFile{"FontDirectory", Folder::resources, "kenvector_future.ttf", Damage::directory,
                    "Font file {file} is a directory --> The system font is used"},
        HostileFile{"FontTruncated", Folder::resources, "kenvector_future.ttf", Damage::truncated,
                    "Font file {file} is truncated --> The system font is used"},
        HostileFile{"SoundTruncated", Folder::resources, "scene/game/sounds/playButtonSound.ogg",
                    Damage::truncated, "Audio: cannot load {file}: is truncated"},
        HostileFile{"PictureTwinTruncated", Folder::resources, "scene/menu/img/button_exit@3x.png",
                    Damage::truncated,
                    "Picture file {file} is truncated --> The plain picture is drawn instead"}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

// The windowed game as a player starts it, SDL choosing the audio driver: a machine without a sound card
// (as this one) gets the game's own line about it, and the audio libraries that SDL tries print nothing
// of their own ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default").
TEST(GameBinary, AudioDriversThatFindNoDeviceLeaveTheConsoleToTheGame) {
    TempDir temp;
    // There is no --headless here, unlike in the other tests of the file, because the audio
    // driver's start is what is tested. The end at 300 makes the game quit without any input.
    const ChildOutcome outcome = testing_support::runGame(
        {"--until", "300", "--data-dir", (temp.path() / "data").string()}, runSeconds, true);
    // Checked first because a game that died early would print no ALSA line either, and the next
    // check would pass for the wrong reason.
    ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe() << "\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("ALSA lib"), std::string::npos) << outcome.output;
}

namespace {

struct BadOption {
    const char* name;
    // An option and its value are separate elements, in the order in which they are added to the
    // command line.
    std::vector<std::string> arguments; // "{temp}" stands for a fresh folder of the test's own
    // Found by a plain search, so a row may give as much of the message as it cares about:
    // WindowTooLarge stops before the range that WindowHuge spells out.
    const char* message;                // the start of what is printed after "quillbery: "
};

void PrintTo(const BadOption& option, std::ostream* out) {
    *out << option.name;
}

class BadOptionTest : public ::testing::TestWithParam<BadOption> {
protected:
    TempDir temp;
};

} // namespace

// A bad option or script line stops the game before it starts, with status 2 and a message that names it.
TEST_P(BadOptionTest, ExitsWithStatusTwoNamingTheOption) {
    const BadOption& c = GetParam();
    // Everything that any row refers to is made for every row, so a row needs only a path. The one
    // exception is "missing", which has to stay absent for ResourcesMissing.
    fs::create_directories(temp.path() / "empty");
    // A folder that has content but no scene/menu, so that being non-empty is shown not to be
    // enough.
    fs::create_directories(temp.path() / "wrong" / "pictures");
    std::ofstream(temp.path() / "a-file") << "x";
    ASSERT_EQ(::mkfifo((temp.path() / "fifo.script").c_str(), 0600), 0);
    std::ofstream(temp.path() / "nan.script") << "100 tap 10 20\nnan tap 10 20\n";
    // Takes a copy and replaces the first "{temp}" in it; a text without one comes back unchanged.
    // Arguments and expected message both go through it, so "{temp}/empty" turns into the same
    // path in each.
    auto expand = [&](std::string text) {
        if (const auto at = text.find("{temp}"); at != std::string::npos)
            text.replace(at, 6, temp.path().string());
        return text;
    };
    // Without the bad option, the run would end on its own at once.
    std::vector<std::string> arguments = {"--headless", "--data-dir", (temp.path() / "data").string(),
                                          "--until", "200"};
    // Added after the valid options, so some rows repeat one: UntilNan runs with "--until 200
    // --until nan" and expects the complaint about the second.
    for (const std::string& argument : c.arguments)
        arguments.push_back(expand(argument));

    const ChildOutcome outcome = testing_support::runGame(arguments, runSeconds);

    EXPECT_TRUE(outcome.exitedWith(2)) << outcome.describe() << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find("quillbery: " + expand(c.message)), std::string::npos) << outcome.output;
    // The test never creates this folder, though its path is passed with --data-dir, so finding it
    // would mean that the game had gone on to set up its data.
    EXPECT_FALSE(fs::exists(temp.path() / "data")) << "nothing was started";
}

// ResourcesEmptyFolder and ResourcesWrongFolder expect the same reason, since scene/menu is what
// is looked for. In the window rows both sides are out of range, and the width is the one named.
INSTANTIATE_TEST_SUITE_P(
    Options, BadOptionTest,
    ::testing::Values(
        BadOption{"UntilNan", {"--until", "nan"}, "--until: not a finite number: \"nan\""},
        BadOption{"UntilInf", {"--until", "inf"}, "--until: not a finite number: \"inf\""},
        BadOption{"ClockNan", {"--clock", "nan"}, "--clock: not a finite number: \"nan\""},
        BadOption{"ClockHuge", {"--clock", "1e300"}, "--clock must be from 0 to 253402300799 seconds"},
        BadOption{
            "WindowHuge", {"--window", "1e10x1e10"}, "--window width must be whole pixels from 16 to 16384"},
        BadOption{"WindowTooLarge", {"--window", "40000x40000"}, "--window width must be whole pixels"},
        BadOption{"ScriptLineNan",
                  {"--script", "{temp}/nan.script"},
                  "script line 2: the time: not a finite number"},
        BadOption{"ScriptFifo", {"--script", "{temp}/fifo.script"}, "--script {temp}/fifo.script is a FIFO"},
        BadOption{"ScriptDirectory", {"--script", "{temp}/empty"}, "--script {temp}/empty is a directory"},
        BadOption{"DataDirEmpty", {"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
        BadOption{"ResourcesEmptyText", {"--resources", ""}, "--resources needs a folder, not an empty text"},
        BadOption{"ResourcesEmptyFolder",
                  {"--resources", "{temp}/empty"},
                  "--resources {temp}/empty is no resource folder of this game: it has no scene/menu folder"},
        BadOption{"ResourcesWrongFolder",
                  {"--resources", "{temp}/wrong"},
                  "--resources {temp}/wrong is no resource folder of this game: it has no scene/menu folder"},
        BadOption{
            "ResourcesAFile", {"--resources", "{temp}/a-file"}, "--resources {temp}/a-file is not a folder"},
        BadOption{"ResourcesMissing",
                  {"--resources", "{temp}/missing"},
                  "--resources {temp}/missing does not exist"}),
    [](const ::testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });
