/*
 * Describes a suite that compares the shared configuration with fixed expected values: frenzy off,
 * life limits, spawn names and debug switches. The lambdas capture nothing and call gameConfig()
 * as they run, so a run sees whatever the record holds at that moment, and builds it if nothing
 * has yet. A change made to those fields before the run, or to their defaults, shows up as a
 * failure.
 */
#include "config/startup-self-check.hpp"

#include "config/game-config.hpp"

engine::CheckSuite startupSelfCheck() {
    using engine::Checker;
    return {
        "config/startup-self-check",
        {
            {"frenzy flag", [](Checker& t) { t.assertOff(gameConfig().isFrenzyActive, "isFrenzyActive"); }},
            {"arcade lives",
             [](Checker& t) { t.assertEquals(3, gameConfig().maxLifesEndlessMode, "maxLifesEndlessMode"); }},
            {"level lives",
             [](Checker& t) { t.assertEquals(1, gameConfig().maxLifesLevelMode, "maxLifesLevelMode"); }},
            {"spawn types",
             [](Checker& t) {
                 // These names must stay the ones level records are filled with; levelConfig()
                 // takes them from a default SpawnTypes, not from this record.
                 const SpawnTypes& types = gameConfig().spawnTypes;
                 t.assertEquals("basic", types.basic, "spawnTypes.basic");
                 t.assertEquals("rescan", types.rescan, "spawnTypes.rescan");
                 t.assertEquals("barcode", types.barcode, "spawnTypes.barcode");
                 t.assertEquals("bomb", types.bomb, "spawnTypes.bomb");
             }},
            {"debug defaults",
             [](Checker& t) {
                 const DebugSettings& debug = gameConfig().debugSettings;
                 t.assertOff(debug.debugTextVisible, "debugSettings.debugTextVisible");
                 t.assertOff(debug.fasterBonusBoxSpawn, "debugSettings.fasterBonusBoxSpawn");
                 t.assertOff(debug.spawnNoItems, "debugSettings.spawnNoItems");
                 t.assertOff(debug.spawnOnlyBombs, "debugSettings.spawnOnlyBombs");
                 t.assertOff(debug.spawnOnlyBarcodes, "debugSettings.spawnOnlyBarcodes");
                 t.assertOff(debug.spawnOnlyRescanItems, "debugSettings.spawnOnlyRescanItems");
                 t.assertOff(debug.spawnOnlyNormalItems, "debugSettings.spawnOnlyNormalItems");
                 t.assertOff(debug.endlessMode, "debugSettings.endlessMode");
                 t.assertOff(debug.isiPad, "debugSettings.isiPad");
                 t.assertUnset(debug.testLanguage, "debugSettings.testLanguage");
                 t.assertUnset(debug.testBonusMode, "debugSettings.testBonusMode");
                 // The one debug switch whose default is on; the others are off or unset.
                 t.assertTrue(debug.scannerActive, "debugSettings.scannerActive");
             }},
        },
    };
}
