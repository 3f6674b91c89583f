#pragma once

// Tuning of arcade mode. Each difficulty step raises the belt's current speed by
// speedIncreasmentInPercent of itself and shortens the spawn interval by decreaseSpawnTime, never below
// minSpawnTime.
struct ArcadeConfig {
    int difficultyLevels = 10;              // steps taken; the difficulty level runs from 1 to 11
    int startSpawnTime = 3000;              // ms between spawns at the start of a game
    int minSpawnTime = 1500;                // ms
    int decreaseSpawnTime = 250;            // ms taken off the interval at each step
    int difficultyIncreasementTime = 25000; // ms of running play between two steps
    int speedIncreasmentInPercent = 15;
};

const ArcadeConfig& arcadeConfig();
