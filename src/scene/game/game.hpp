#pragma once

#include "config/level-config.hpp"
#include "engine/layers.hpp"
#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "scene/level-end/level-end.hpp"
#include "scene/navigation.hpp"
#include "scene/pause/pause.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BonusBox;
class BonusCarousel;
class BonusManager;
class Bomb;
class CashRegister;
class ConveyorBelt;
class Countdown;
class EndlessSpawnManager;
class Item;
class LevelSpawnManager;
class LifesBar;
class BoundsCollisionDetector;
enum class PieceKind;
class Scanner;
class Score;
class SupermarketBasket;

namespace engine {
class DisplayObject;
class Image;
class Text;
} // namespace engine

namespace game {

inline constexpr const char* sceneName = navigation::gameScene;

// myName of the screen's own pictures and texts, for tests and screenshots that look them up.
inline constexpr const char* pauseButtonName = "pauseButton";
inline constexpr const char* debugTextName = "debugText";
inline constexpr const char* scoreDeviceName = "scoreDevice";
inline constexpr const char* scoreLabelName = "scoreLabel";
inline constexpr const char* doubleScoreIconName = "doubleScoreIcon";

// Points per kind of success, and seconds of game clock between two bonus boxes.
struct ScoreValues {
    int shoppingBasketScore = 20; // an emptied full basket
    int itemScore = 5;            // an item without a barcode, plain or rescan
    int barcodeItemScore = 10;
    int bombScore = 20; // a bomb that left the screen
    int bonusBoxSpawnInterval = 30;
};

// Where every piece is spawned: 70 left of the visible area, half-way down.
struct SpawnPosition {
    float spawnPositionX = 0, spawnPositionY = 0;
};

// The full scene on which one game of either mode is played; a game always starts on a newly built one.
//
// What it owes the screens around it, and what they owe it:
// - It reads the setting `gameMode` once, when built: "arcade" plays arcade mode, anything else (or
//   nothing) level mode, on level `currentLevel` of the level-select configuration, whose record must
//   exist then.
// - The loading screen removes the previous play screen before it opens a new one, and every way from
//   a game back to the menu removes it: removal ends everything of the game (its pieces and their
//   timers, the countdown, the spawn manager and the screen-bounds detector that stand on the
//   top-level stage), but running bonus timers still end and undo their bonus; the frenzy's confetti
//   emitter stays on the stage until that frenzy has ended.
// - Tutorial (`tutorial::sceneName`): opened when shown, modal with a 200 ms fade; without parameters
//   in arcade mode, with `tutorialsToShow` = the level record's own tutorial record in level mode, so
//   that the tutorial's setting of `shown` reaches the level table. The tutorial removes this screen
//   when it closes and the loading screen builds a new one, which finds `shown` true, sets it back to
//   false and counts down.
// - Pause (`pauseScreen::sceneName`): opened by the pause button over the paused game; it finds this
//   screen through its hide event and calls `PausableGame::resume` when Resume closes it.
// - Level end (`levelEnd::sceneName`): opened by a finished level with `levelProgress` (a copy of the
//   record, its stars already set). Game over (`gameOver::sceneName`): opened by a finished arcade game
//   with `score` (int, the score display's total). Both modal with a 200 ms fade.
// - Shared records it writes: `isFrenzyActive` of the game configuration (during a frenzy) and the
//   `shown` flag of the played level's tutorial record.
//
// A game ends once: after gameOver, later success or miss reports change nothing. The game stands still
// beneath the pause screen and beneath a turning bonus carousel, and goes on only when neither holds it.
class GameScene final : public engine::Scene,
                        public pauseScreen::PausableGame,
                        public std::enable_shared_from_this<GameScene> {
public:
    GameScene();
    ~GameScene() override;

    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;
    void destroy(engine::SceneEvent& event) override;

    // Scene operations. resume is also what the pause screen calls as its Resume closes it.
    void startGame();
    void pause();
    void pauseGame();
    void resume() override;
    void gameOver();

    // What tests and screenshots read (the rules are reached only through input).
    bool isLevelMode() const { return m_isLevelMode; }
    const levelEnd::LevelProgress& levelProgress() const { return m_levelProgress; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    const std::string& clockText() const { return m_clockText; }
    bool isGameEnded() const { return m_isGameEnded; }
    bool isBarcodeEntryActive() const { return m_isBarcodeEntryActive; }
    const std::shared_ptr<Item>& pendingBarcodeItem() const { return m_pendingBarcodeItem; }
    bool isDoubleScoreActive() const { return m_isDoubleScoreActive; }
    int scannedItemCount() const { return m_scannedItemCount; }
    int defusedBombCount() const { return m_defusedBombCount; }
    const std::vector<std::shared_ptr<Bomb>>& activeBombs() const { return m_activeBombs; }
    const ScoreValues& scoreValues() const { return m_scoreValues; }
    const SpawnPosition& spawnPosition() const { return m_spawnPosition; }
    engine::Group* layer(const std::string& name) const { return m_layers ? m_layers->group(name) : nullptr; }

    const std::shared_ptr<LifesBar>& lifesBar() const { return m_lifesBar; }
    const std::shared_ptr<BonusManager>& bonusManager() const { return m_bonusManager; }
    const std::shared_ptr<Countdown>& countdown() const { return m_countdown; }
    const std::shared_ptr<engine::Image>& pauseButton() const { return m_pauseButton; }
    const std::shared_ptr<SupermarketBasket>& basket() const { return m_basket; }
    const std::shared_ptr<ConveyorBelt>& belt() const { return m_belt; }
    const std::shared_ptr<Scanner>& scanner() const { return m_scanner; }
    const std::shared_ptr<engine::Image>& scoreDevice() const { return m_scoreDevice; }
    const std::shared_ptr<Score>& score() const { return m_score; }
    const std::shared_ptr<engine::Text>& scoreLabel() const { return m_scoreLabel; }
    const std::shared_ptr<engine::Image>& doubleScoreIcon() const { return m_doubleScoreIcon; }
    const std::shared_ptr<CashRegister>& cashRegister() const { return m_cashRegister; }
    const std::shared_ptr<engine::Text>& debugText() const { return m_debugText; }
    const std::shared_ptr<engine::Emitter>& frenzyEmitter() const { return m_frenzyEmitter; }
    const std::shared_ptr<BonusCarousel>& carousel() const { return m_carousel; }
    const std::shared_ptr<LevelSpawnManager>& levelSpawnManager() const { return m_levelSpawnManager; }
    const std::shared_ptr<EndlessSpawnManager>& endlessSpawnManager() const { return m_endlessSpawnManager; }
    const std::shared_ptr<BoundsCollisionDetector>& boundsDetector() const { return m_boundsDetector; }

private:
    // Building (game-building.cpp).
    void buildField();
    void buildScoreDevice();
    void buildFrenzyEmitter();
    const LevelRecord& currentLevelRecord() const;

    // Flow (game-flow.cpp).
    void showTutorialOrCountdown();
    void startCountdown();
    void onCountdownFinished();
    void onClockTick();
    void pauseBombFuses();
    void sendGameOverStats();
    static void incrementAchievement(std::string_view name, int steps = 1);
    void sendScanAchievements();
    void showOverlay(const char* name, engine::Params params);
    void removeStageObjects();

    // Rules (game-rules.cpp).
    void addScore(int points);
    void onBasketMiss();
    void onBombExploded();
    void miss();
    void loseLife();
    void onBasketScore(const std::shared_ptr<engine::DisplayObject>& arrived);
    void onOutOfBounds(PieceKind kind);
    void onNormalItemScanned(Item& item);
    void onBarcodeObjectScanned(Item& item);
    void onNumberEntered(const std::string& digits);
    void acceptBarcode();
    void checkLevelEnd();
    void calculateStars();
    void spawnObject(const std::string& spawnType);
    std::shared_ptr<Bomb> spawnBomb();

    // Bonuses (game-bonuses.cpp).
    void spawnBonusBox();
    std::shared_ptr<BonusBox> createBonusBox();
    void onBonusBoxTap(BonusBox& box);
    void onBonusSelected(const std::string& bonusType);
    void startDoubleScore();
    void startSpeedBonus(double percent);
    void startAdditionalLife();
    void startFrenzy();
    void onFrenzyTouch(engine::DisplayObject& piece);

    // Calls fn with the spawn manager of the mode.
    template <typename Fn> void withSpawnManager(Fn fn) {
        if (m_levelSpawnManager) fn(*m_levelSpawnManager);
        if (m_endlessSpawnManager) fn(*m_endlessSpawnManager);
    }

    bool m_isLevelMode = true;
    int m_currentLevel = 0;
    bool m_isTablet = false;
    float m_topOffset = 0, m_bottomRowY = 0;
    engine::MersenneTwister m_random;

    levelEnd::LevelProgress m_levelProgress;
    ScoreValues m_scoreValues;
    SpawnPosition m_spawnPosition;
    std::vector<std::shared_ptr<Bomb>> m_activeBombs;
    bool m_isBarcodeEntryActive = false;
    std::shared_ptr<Item> m_pendingBarcodeItem;
    bool m_isDoubleScoreActive = false;
    int m_elapsedSeconds = 0;
    std::string m_clockText;
    int m_scannedItemCount = 0;
    int m_defusedBombCount = 0;
    std::optional<int> m_backgroundMusicChannel;
    std::optional<int> m_bonusMusicChannel;
    engine::TimerHandle m_clockTimer;

    bool m_isGameEnded = false;
    bool m_isPauseScreenOpen = false; // paused beneath the pause screen
    bool m_isCarouselTurning = false; // paused beneath a bonus carousel that has not delivered yet

    std::unique_ptr<engine::LayerGroups> m_layers;
    std::shared_ptr<LifesBar> m_lifesBar;
    std::shared_ptr<BonusManager> m_bonusManager;
    std::shared_ptr<Countdown> m_countdown;
    std::shared_ptr<engine::Image> m_pauseButton;
    std::shared_ptr<SupermarketBasket> m_basket;
    std::shared_ptr<ConveyorBelt> m_belt;
    std::shared_ptr<LevelSpawnManager> m_levelSpawnManager;
    std::shared_ptr<EndlessSpawnManager> m_endlessSpawnManager;
    std::shared_ptr<Scanner> m_scanner;
    std::shared_ptr<engine::Image> m_scoreDevice;
    std::shared_ptr<Score> m_score;
    std::shared_ptr<engine::Text> m_scoreLabel;
    std::shared_ptr<engine::Image> m_doubleScoreIcon;
    std::shared_ptr<CashRegister> m_cashRegister;
    std::shared_ptr<engine::Text> m_debugText;
    std::shared_ptr<BonusCarousel> m_carousel;
    std::shared_ptr<engine::Emitter> m_frenzyEmitter;
    // Held only to remove it with the screen; the rules never call it.
    std::shared_ptr<BoundsCollisionDetector> m_boundsDetector;
};

// Registers "scene/game/game".
void registerScene();

} // namespace game
