/*
 * Renders the projectile lists with fixed-function OpenGL: boxes for live bullets, rotated cubes
 * for flying grenades, a tapered GLU cylinder for flying rockets, and growing cubes for blasts
 * that are exploding or burning out. Every height is measured from the ground under the
 * projectile. The container's destructor lives here as well, because it must free the GLU quadric
 * that draw creates.
 */
#include "level/Projectiles.h"

#include "map/Map.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"

namespace {

constexpr float bulletMaterial[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float grenadeMaterial[4] = {0.16862746f, 0.96862745f, 0.9254902f, 1.0f};
constexpr float rocketMaterial[4] = {0.93333334f, 0.18039216f, 0.99215686f, 1.0f};

constexpr float bulletHalf = 0.1f;    // a box 0.2 on each side
constexpr float flightHeight = 0.5f;  // bullets and rockets fly this high over the ground
constexpr float grenadeCube = 0.25f;
constexpr float blastCube = 0.5f;     // grows by explosion time / 80
constexpr float blastGrowth = 80.0f;
constexpr double rocketBase = 0.08, rocketTop = 0.15, rocketLength = 0.7;
constexpr int rocketSlices = 3, rocketStacks = 2;

// At explosion time 0 the cube is 0.5; at burnOutTime 100 it has grown to 0.5 + 100/80 = 1.75.
float blastSize(int explosionTime) { return blastCube + static_cast<float>(explosionTime) / blastGrowth; }

// Flight heights are kept above the ground, not above the map's zero: the
// hills stand up to some 30 cells high, and a projectile drawn at its bare
// height would fly inside them, unseen.
float groundAt(const cMap* ground, float x, float y) {
    if (!ground || !ground->hasRows()) return 0.0f;
    const float h = ground->getHeight(x, y);
    // Negative ground heights are raised to 0, so over such ground projectiles are drawn as if
    // over height 0.
    return h > 0.0f ? h : 0.0f;
}

} // namespace

cProjectiles::~cProjectiles() {
    // The lists go first; the quadric exists only if a flying rocket was ever drawn.
    clear();
    if (quadric) gluDeleteQuadric(quadric);
}

void cProjectiles::draw(const cMap* ground) {
    // One material per kind is set before its loop, and every item of that kind is drawn with it.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, bulletMaterial);
    for (const cBullet* b = bullets.get(); b; b = b->next.get()) {
        if (!b->alive) continue;
        glPushMatrix();
        glTranslatef(b->x, b->y, groundAt(ground, b->x, b->y) + flightHeight);
        draw::drawBox(-bulletHalf, -bulletHalf, -bulletHalf, 2 * bulletHalf, 2 * bulletHalf, 2 * bulletHalf);
        glPopMatrix();
    }

    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grenadeMaterial);
    for (const cGrenade* g = grenades.get(); g; g = g->next.get()) {
        if (g->state == projectile::flying) {
            glPushMatrix();
            // A grenade is raised by its own arc height z instead of flightHeight.
            glTranslatef(g->x, g->y, groundAt(ground, g->x, g->y) + g->z);
            glRotatef(g->direction, 0.0f, 0.0f, 1.0f);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            draw::drawCube(grenadeCube);
            glPopMatrix();
        } else if (g->state != projectile::finished) {
            glPushMatrix();
            // The blast stays at the height z had on the flight step that landed it.
            glTranslatef(g->x, g->y, groundAt(ground, g->x, g->y) + g->z);
            draw::drawCube(blastSize(g->explosionTime));
            glPopMatrix();
        }
    }

    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rocketMaterial);
    for (const cRocket* r = rockets.get(); r; r = r->next.get()) {
        if (r->state == projectile::flying) {
            // Created on the first flying rocket. If creation fails, that rocket is skipped and
            // creation is tried again for the next one.
            if (!quadric) quadric = gluNewQuadric();
            glPushMatrix();
            glTranslatef(r->x, r->y, groundAt(ground, r->x, r->y) + flightHeight);
            glRotatef(r->direction, 0.0f, 0.0f, 1.0f);
            // gluCylinder builds along z; this lays the axis flat so that the heading rotation
            // before it aims the body in the horizontal plane.
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            if (quadric) gluCylinder(quadric, rocketBase, rocketTop, rocketLength, rocketSlices, rocketStacks);
            glPopMatrix();
        } else if (r->state != projectile::finished) {
            glPushMatrix();
            glTranslatef(r->x, r->y, groundAt(ground, r->x, r->y) + flightHeight);
            draw::drawCube(blastSize(r->explosionTime));
            glPopMatrix();
        }
    }
}
