#pragma once
// The player's squad: one step of the whole column (face animation, the
// victory jump, dying, firing, walking with the undo off blocked ground, the
// column rule, and the enemies' sighting of the bazooka carrier), turning it
// toward the mouse point, adding soldiers, and the small list operations
// both sides share. No GL.

#include "level/EnemyQuop.h"
#include "level/PlayerQuop.h"

#include <memory>

class cMap;
class cOccupancyGrid;
class cProjectiles;

// Followers keep between these distances from the soldier ahead; a follower
// that leaves the band walks to `columnGap` from it.
constexpr float columnTooClose = 0.75f;
constexpr float columnTooFar = 3.0f;
constexpr float columnGap = 1.5f;
// Enemies within this ground distance of the bazooka carrier see it.
constexpr float sightRange = 10.0f;

// One step for every soldier of a squad list (the level runs it for the
// squad and then for the fallen).
void squadStep(cPlayerQuop* first, int dt, const cMap& map, cProjectiles& projectiles,
               cEnemyQuop* enemies, cOccupancyGrid& grid);
// Turns the squad toward the point (the mouse's ground point): standing or
// firing soldiers face it, walking ones face the soldier ahead.
void squadFace(cPlayerQuop* first, float pointX, float pointY);
// Appends a soldier without bazooka behind the last one; returns it.
cPlayerQuop* addSquadSoldier(cPlayerQuop& first);

void setShooting(cPlayerQuop* first);
void clearShooting(cPlayerQuop* first);
// When the count is above 0: one less, true.
bool takeRocket(cQuop& soldier);
bool takeGrenade(cQuop& soldier);

// List helpers for either side (Q is cPlayerQuop or cEnemyQuop).
template <class Q>
Q* lastOf(Q* first) {
    if (!first) return nullptr;
    while (first->next) first = first->next.get();
    return first;
}

template <class Q>
int countOf(const Q* first) {
    int n = 0;
    for (; first; first = first->next.get()) ++n;
    return n;
}

// Hurts the first soldier of the list with that id; false when none has it.
template <class Q>
bool hurtById(Q* first, int soldierId, float amount) {
    for (; first; first = first->next.get()) {
        if (first->id == soldierId) {
            first->hurt(amount);
            return true;
        }
    }
    return false;
}

// Appends a soldier (and whatever hangs behind it) at the end of a list.
template <class Q>
Q* appendTo(std::unique_ptr<Q>& head, std::unique_ptr<Q> soldier) {
    Q* const added = soldier.get();
    if (!head) {
        head = std::move(soldier);
    } else {
        lastOf(head.get())->next = std::move(soldier);
    }
    return added;
}

// Removes the last soldier of a list (the head when it is alone).
template <class Q>
void removeLast(std::unique_ptr<Q>& head) {
    if (!head) return;
    std::unique_ptr<Q>* link = &head;
    while ((*link)->next) link = &(*link)->next;
    link->reset();
}
