#pragma once
// An enemy soldier. All enemies of a level form one singly linked list owned
// by its head; dead enemies stay in it. Destroying an enemy destroys the
// enemies behind it, one after another without recursion (a level may hold
// thousands).

#include "level/Quop.h"

#include <memory>

class cEnemyQuop : public cQuop {
public:
    enum Tactic : std::int32_t { watch = 0, advanceAndFire = 1, standAndFire = 2, closeIn = 3 };

    static constexpr float speedTable[4] = {2.56f, 2.56f, 1.06f, 1.56f};
    static constexpr float bodyRgb[3] = {94.0f / 255.0f, 194.0f / 255.0f, 242.0f / 255.0f};
    static constexpr float lifeBarRgb[3] = {0.7f, 0.0f, 0.0f};

    cEnemyQuop();
    ~cEnemyQuop() override;

    bool alerted = false;
    float lastKnownX = 0.0f, lastKnownY = 0.0f;  // where the squad was last seen
    std::int32_t tactic = watch;
    std::unique_ptr<cEnemyQuop> next;
};
