#pragma once
// A soldier of the player's squad. The squad is a singly linked list owned
// by its head (the leader); destroying a soldier destroys the soldiers
// behind it, one after another without recursion.

#include "level/Quop.h"

#include <memory>

class cPlayerQuop : public cQuop {
public:
    enum Mode : std::int32_t { jumping = 0, normal = 2 };

    static constexpr float speedTable[4] = {12.12f, 5.12f, 2.12f, 6.12f};
    static constexpr float lifeBarRgb[3] = {0.0f, 0.7f, 0.0f};
    static constexpr int ammunition = 100;  // rockets and grenades each

    // withBazooka: only the leader carries one. Takes the next first name.
    explicit cPlayerQuop(bool withBazooka);
    ~cPlayerQuop() override;

    const char* name = "";
    float jumpSpeed = 0.0f;  // cells per second while jumping
    std::int32_t mode = normal;
    std::unique_ptr<cPlayerQuop> next;
};
