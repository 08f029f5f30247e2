// Drawing a soldier: its body parts at the chosen level of detail, the face
// on two texture units, the muzzle flame, and the life meter over its head.

#include "level/Quop.h"

#include "assets/MeshCont.h"
#include "assets/Texture.h"
#include "level/GameSetup.h"
#include "openGL/GL.h"

#include <cmath>

namespace {

// Used as the current colour while the flame is drawn, so the flame's texture is shown against
// full white.
constexpr float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// draw increments flameFrame each time and shows the flame when the new value is odd. Starting
// from 0, it is shown at old values 0, 2, 4 and 6, then once more at old value 7, after which
// flameFrame becomes -1: five draws over eight calls.
constexpr int lastFlameFrame = 6;      // the flame shows on odd frames up to here
constexpr float meterHeight = 4.0f;    // the life meter floats this high over the soldier
// Dividing by the camera distance gives half the meter's width in pixels, e.g. 1000 / 50 = 20, so
// the meter is 40 pixels wide.
constexpr float meterWidthScale = 1000.0f;
// Half the meter's height is 300 / distance, clamped to the range from meterMinHalfHeight to
// meterMaxHalfHeight; at distance 50 that is 6, so the meter is 12 pixels tall.
constexpr float meterHeightScale = 300.0f;
constexpr int meterMinHalfHeight = 3;
constexpr int meterMaxHalfHeight = 10;
// The coloured bar is inset this many pixels on every side of the white frame.
constexpr int meterBorder = 2;

void drawPart(cMeshCont& meshes, int part, int lod, int frame) { meshes.part(part, lod).render(frame); }

} // namespace

// eyeDistance is stored before the cull check, so drawLifeMeter sees this frame's distance even
// for soldiers that are not drawn; lod changes only when the soldier is within the draw distance.
void cQuop::draw(const float eye[3]) {
    const float dx = x - eye[0], dy = y - eye[1], dz = z - eye[2];
    eyeDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Without a settings block, LOD is chosen automatically.
    const bool automatic = settings ? settings->lod() : true;
    const int chosen = lodFor(eyeDistance, automatic, lod);
    if (chosen < 0) return;
    lod = chosen;
    // The chosen LOD is kept even when no meshes or textures are linked.
    if (!meshes || !textures) return;

    glPushMatrix();
    glTranslatef(x, y, z);
    // The inner matrix holds only the facing rotation, so the feet can replace it with the walk
    // rotation and the final pop can return to the outer matrix.
    glPushMatrix();
    glRotatef(facing + 90.0f, 0.0f, 0.0f, 1.0f);

    // Head: the eyes on unit 0, the expression on unit 1.
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT, GL_AMBIENT, bodyColour);
    const int blink = blinkFrame >= 0 && blinkFrame < blinkFrames ? blinkFrame : 0;
    const int face = expression >= 0 && expression < expressionCount ? expression : smile;
    // The double modulo keeps negative frames in range: -1 gives (-1 % 7 + 7) % 7 = 6.
    const int faceFrame = ((expressionFrame % expressionFrames) + expressionFrames) % expressionFrames;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures->wink[blink]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures->faces[face][faceFrame]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    meshes->part(cMeshCont::Head, lod).renderMultiTexture(animationFrame);
    // This disables only unit 1; unit 0 stays active with texturing on, so the weapons below reuse
    // it.
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    // Weapons.
    glMaterialfv(GL_FRONT, GL_AMBIENT, weaponColour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glBindTexture(GL_TEXTURE_2D, textures->pistol);
    drawPart(*meshes, cMeshCont::Pistol, lod, animationFrame);
    glBindTexture(GL_TEXTURE_2D, textures->bazooka);
    // The bazooka texture is bound either way. BazookaOn is drawn while at least one rocket is
    // left.
    if (hasBazooka)
        drawPart(*meshes, rockets >= 1 ? cMeshCont::BazookaOn : cMeshCont::BazookaOff, lod, animationFrame);
    glDisable(GL_TEXTURE_2D);

    glMaterialfv(GL_FRONT, GL_AMBIENT, weaponColour);
    drawPart(*meshes, cMeshCont::LeftHand, lod, animationFrame);
    drawPart(*meshes, cMeshCont::RightHand, lod, animationFrame);

    // The feet point where the soldier walks.
    if (moving) {
        // Popping the facing rotation and pushing a copy of the translation-only matrix lets the
        // feet turn by walkDirection. The pop below then leaves only the translation.
        glPopMatrix();
        glPushMatrix();
        glRotatef(walkDirection + 90.0f, 0.0f, 0.0f, 1.0f);
    }
    drawPart(*meshes, cMeshCont::LeftFoot, lod, animationFrame);
    drawPart(*meshes, cMeshCont::RightFoot, lod, animationFrame);
    glPopMatrix();

    if (flameFrame >= 0) {
        const int old = flameFrame++;
        bool show = flameFrame % 2 == 1;
        if (old > lastFlameFrame) {
            flameFrame = -1;
            show = true;  // the last frame is still drawn
        }
        if (show) {
            // After the inner pop the matrix is translation only, so the facing rotation is
            // applied again; the pop below undoes both.
            glRotatef(facing + 90.0f, 0.0f, 0.0f, 1.0f);
            drawMuzzleFlame(*meshes, textures->flame, animationFrame);
        }
    }

    glPopMatrix();
}

void cQuop::drawMuzzleFlame(cMeshCont& meshes, unsigned int flameTexture, int frame) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With depth writes off, the blended flame does not hide anything drawn after it.
    glDepthMask(GL_FALSE);
    glColor4fv(white);
    glBindTexture(GL_TEXTURE_2D, flameTexture);
    meshes.flame().render(frame);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void cQuop::drawLifeMeter(float cameraDistance) const {
    // eyeDistance comes from the last draw call, so draw must run first in the frame.
    if (!settings || !settings->lifeMeters() || !isAlive() || eyeDistance > lifeMeterDistance) return;
    double wx = 0.0, wy = 0.0, wz = 0.0;
    if (gluProject(x, y, z + meterHeight, settings->modelView, settings->projectionMatrix, settings->viewport,
                   &wx, &wy, &wz) != GL_TRUE)
        return;
    const int viewportHeight = settings->viewportHeight ? *settings->viewportHeight : settings->viewport[3];
    // Far off-screen points are not worth a meter (and must not overflow an int).
    if (!(std::fabs(wx) < 1.0e6 && std::fabs(wy) < 1.0e6)) return;
    const int px = static_cast<int>(wx);
    // gluProject counts window y up from the bottom, while the 2-D set-up counts pixels down from
    // the top, so y is flipped against the viewport height.
    const int py = viewportHeight - static_cast<int>(wy);

    const float d = std::fabs(cameraDistance);
    // A zero or NaN distance fails this test, so nothing below divides by zero.
    if (!(d > 0.0f)) return;
    // The width is not clamped, only capped before the int conversion.
    const int w = static_cast<int>(std::fmin(meterWidthScale / d, 1.0e6f));
    int h = static_cast<int>(std::fmin(meterHeightScale / d, 1.0e6f));
    if (h < meterMinHalfHeight) h = meterMinHalfHeight;
    if (h > meterMaxHalfHeight) h = meterMaxHalfHeight;
    // The fill is a share of the inner width: with life 50 and w 20, 0.5 * (40 - 4) = 18 pixels.
    const int filled = static_cast<int>(life / startLife * static_cast<float>(2 * w - 2 * meterBorder));

    // Eight vertices make two quads: the white frame first, then the coloured bar, left-aligned,
    // drawn over it.
    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex2i(px - w, py - h);
    glVertex2i(px + w, py - h);
    glVertex2i(px + w, py + h);
    glVertex2i(px - w, py + h);
    glColor3fv(lifeBarColour);
    const int left = px - w + meterBorder;
    glVertex2i(left, py - h + meterBorder);
    glVertex2i(left + filled, py - h + meterBorder);
    glVertex2i(left + filled, py + h - meterBorder);
    glVertex2i(left, py + h - meterBorder);
    glEnd();
}
