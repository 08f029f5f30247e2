// model_viewer: draws the game's models the way the game draws them and
// saves the picture, to look at new or changed content without playing.
//
//   model_viewer [--soldiers | --trees] [--datadir DIR] [--out FILE] [--size WxH]
//                [--frame N] [--yaw DEGREES] [--pitch DEGREES] [--zoom F] [--lod L]
//                [--expression E] [--face-frame K] [--blink K]
//                [--bazooka held|carried|none] [--flame] [--verbose]
//
// --soldiers (the default) shows a soldier in the four levels of detail side
// by side, finest on the left (--lod L: only level L, close up); --trees the
// three kinds of tree. The models
// and textures are copied from DIR (default: the project's data folder) into
// a temporary folder first, because loading writes the binary mesh caches
// beside the models. --frame picks the animation frame (20 is the standing
// pose), --yaw turns the models about the vertical (0 shows the faces),
// --pitch raises the camera, --zoom > 1 moves it closer. --expression
// (0 smile, 1 angry, 2 laugh, 3 cry, 4 talk), --face-frame (0..6) and
// --blink (0 open .. 6 closed) choose the face. The picture is written as a
// 24-bit bitmap (default "model_viewer.bmp"). Exit code 0 on success, 1 when
// something could not be loaded or written, 2 on bad arguments.

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "assets/Texture.h"
#include "level/Quop.h"
#include "openGL/GL.h"
#include "assets/BackBuffer.h"
#include "openGL/OffscreenGL.h"
#include "platform/Window.h"
#include "utils/DataDir.h"
#include "utils/Logger.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int exitFailed = 1;
constexpr int exitBadArguments = 2;

// The colours the game uses: a typical squad body colour, the weapon colour,
// and the map's trunk and summer forest colours.
constexpr float bodyColour[4] = {1.0f, 0.3f, 0.1f, 1.0f};
// Set as the ambient material for the pistol, bazooka, hands and feet in drawSoldier, where the
// light's ambient of 0.5 scales it.
constexpr float weaponColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Byte colour values divided by 255 give GL's 0..1 range; drawTree sets each of these as both
// ambient and diffuse material on front and back faces.
constexpr float trunkColour[4] = {165 / 255.0f, 121 / 255.0f, 78 / 255.0f, 1.0f};
constexpr float forestColour[4] = {58 / 255.0f, 167 / 255.0f, 31 / 255.0f, 1.0f};
// Ground and sky are unlit: drawGround turns lighting off and uses glColor3fv, and the sky is only
// the clear colour in render.
constexpr float groundColour[3] = {0.42f, 0.56f, 0.30f};
constexpr float skyColour[3] = {0.62f, 0.72f, 0.82f};
// The scene's fixed light and default material.
constexpr float lightAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float lightDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
// Restored after each model so every model starts from the same material.
constexpr float defaultMaterial[4] = {0.5f, 0.5f, 0.5f, 1.0f};
// With w = 1 the light is positional; setCamera sends it again after loading the view matrix, so
// it stays fixed in the scene rather than following the camera.
constexpr float lightPosition[4] = {-6.0f, -10.0f, 12.0f, 1.0f};

// Distance along x between neighbouring models; render multiplies it by the model count to get the
// width the camera must fit, e.g. 4 levels x 2.6 = 10.4, half width 5.2.
constexpr float soldierSpacing = 2.6f;
constexpr float treeSpacing = 5.0f;
// Vertical angle in degrees, passed to gluPerspective and used by setCamera to work out the camera
// distance.
constexpr double fieldOfView = 30.0;
constexpr double pi = 3.14159265358979323846;

// Held draws the BazookaOn part, Carried the BazookaOff part, None neither.
enum class Bazooka { Held, Carried, None };

struct Options {
    bool trees = false;
    std::string dataDir = installedDataDir();
    std::string out = "model_viewer.bmp";
    int width = 1024;
    int height = 400;
    int frame = 20;
    double yaw = 0.0;
    double pitch = 12.0;
    double zoom = 1.0;
    int expression = 0;
    int faceFrame = 0;
    int blink = 0;
    // Negative means every level side by side; parseOptions only accepts 0 to lodCount - 1.
    int lod = -1;  // all
    Bazooka bazooka = Bazooka::Held;
    bool flame = false;
    bool verbose = false;
};

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: model_viewer [--soldiers | --trees] [--datadir DIR] [--out FILE] [--size WxH]\n"
                 "                    [--frame N] [--yaw DEGREES] [--pitch DEGREES] [--zoom F] [--lod 0-3]\n"
                 "                    [--expression 0-4] [--face-frame 0-6] [--blink 0-6]\n"
                 "                    [--bazooka held|carried|none] [--flame] [--verbose]\n");
}

// Accepts only text that is wholly a base-10 integer within [low, high]: "12x" and "" fail because
// end must reach the terminator. On failure out keeps its old value.
bool parseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// Rejects NaN and infinities as well as empty text or trailing characters.
bool parseDouble(const char* text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Decides whether an argument parseOptions has no flag branch for is an error or an option that
// takes a value; a new value option must be listed here too, or it is reported as unknown.
bool takesValue(const std::string& arg) {
    for (const char* name : {"--datadir", "--out", "--size", "--frame", "--yaw", "--pitch", "--zoom", "--expression",
                             "--face-frame", "--blink", "--lod", "--bazooka"}) {
        if (arg == name) return true;
    }
    return false;
}

// False (after a message) on bad arguments; `done` is set by --help.
bool parseOptions(int argc, char** argv, Options& o, bool& done) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument is only peeked at here; i moves past it further down, once the option
        // is known to take a value, so flags never swallow the argument after them.
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : "";
        bool ok = true;
        // Returns at once, so arguments after --help are never checked.
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            done = true;
            return true;
        } else if (arg == "--soldiers") {
            o.trees = false;
        } else if (arg == "--trees") {
            o.trees = true;
        } else if (arg == "--flame") {
            o.flame = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (!takesValue(arg)) {
            std::fprintf(stderr, "model_viewer: unknown argument: %s\n", arg.c_str());
            usage(stderr);
            return false;
        } else if (!hasValue) {
            ok = false;
        } else {
            ++i;
            if (arg == "--datadir") {
                o.dataDir = value;
            } else if (arg == "--out") {
                o.out = value;
            } else if (arg == "--size") {
                int w = 0, h = 0;
                char tail = 0;
                // The trailing %c makes sscanf return 3 when anything follows the height, so
                // "800x600px" fails; w and h are stored either way, but ok false makes the parse
                // fail.
                ok = std::sscanf(value, "%dx%d%c", &w, &h, &tail) == 2 && w >= 16 && h >= 16 && w <= 4096 && h <= 4096;
                o.width = w;
                o.height = h;
            } else if (arg == "--frame") {
                ok = parseInt(value, 0, 99, o.frame);
            } else if (arg == "--yaw") {
                ok = parseDouble(value, o.yaw);
            } else if (arg == "--pitch") {
                ok = parseDouble(value, o.pitch) && o.pitch > -89 && o.pitch < 89;
            } else if (arg == "--zoom") {
                ok = parseDouble(value, o.zoom) && o.zoom > 0.05 && o.zoom < 20;
            } else if (arg == "--expression") {
                ok = parseInt(value, 0, 4, o.expression);
            } else if (arg == "--face-frame") {
                ok = parseInt(value, 0, 6, o.faceFrame);
            } else if (arg == "--lod") {
                ok = parseInt(value, 0, cMeshCont::lodCount - 1, o.lod);
            } else if (arg == "--blink") {
                ok = parseInt(value, 0, 6, o.blink);
            } else if (arg == "--bazooka") {
                const std::string v = value;
                ok = v == "held" || v == "carried" || v == "none";
                o.bazooka = v == "held" ? Bazooka::Held : v == "carried" ? Bazooka::Carried : Bazooka::None;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "model_viewer: bad or missing value for %s\n", arg.c_str());
            usage(stderr);
            return false;
        }
    }
    return true;
}

// A private copy of the models and textures, removed when the viewer ends.
class ScratchData {
public:
    // Removes the whole copy and ignores errors; an empty m_path means make never created a
    // folder, so there is nothing to remove.
    ~ScratchData() {
        if (m_path.empty()) return;
        std::error_code error;
        fs::remove_all(m_path, error);
    }

    // mkdtemp replaces the Xs in the buffer with a unique name and creates that folder, so m_path
    // is set only on success. Only regular files ending exactly in .ASE or .bmp are copied; the
    // first failure returns false, and the partly filled folder is still removed by the
    // destructor.
    bool make(const fs::path& dataDir) {
        std::string pattern = (fs::temp_directory_path() / "quops-viewer-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        m_path = pattern;
        for (const char* folder : {"models", "textures"}) {
            std::error_code error;
            fs::create_directory(m_path / folder, error);
            if (error) return false;
            for (const fs::directory_entry& entry : fs::directory_iterator(dataDir / folder, error)) {
                const std::string ext = entry.path().extension().string();
                if (!entry.is_regular_file() || (ext != ".ASE" && ext != ".bmp")) continue;
                fs::copy_file(entry.path(), m_path / folder / entry.path().filename(), error);
                if (error) return false;
            }
            // Catches an error from opening the source folder: the iterator then starts at its end
            // and the loop body never runs.
            if (error) return false;
        }
        return true;
    }

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Finds the distance at which both half extents fit the view, then moves back by the zoom plus 2
// units. Example: tan 15 degrees = 0.268; at 1024 x 400 (aspect 2.56) with half width 5.2 and half
// height 1.1, 5.2 / 0.686 = 7.58 beats 1.1 / 0.268 = 4.10, so distance = 7.58 + 2 = 9.58.
void setCamera(const Options& o, double halfWidth, double halfHeight, double targetZ) {
    const double aspect = static_cast<double>(o.width) / o.height;
    const double t = std::tan(fieldOfView / 2 * pi / 180.0);
    const double distance = std::max(halfWidth / (t * aspect), halfHeight / t) / o.zoom + 2.0;
    const double p = o.pitch * pi / 180.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, 0.5, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye sits on the -y side of the target, raised along a circle by the pitch, with +z as
    // up.
    gluLookAt(0.0, -distance * std::cos(p), targetZ + distance * std::sin(p), 0.0, 0.0, targetZ, 0.0, 0.0, 1.0);
    // Sent after gluLookAt because GL transforms a light position by the current modelview matrix.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
}

void drawGround(double halfWidth) {
    glDisable(GL_LIGHTING);
    glColor3fv(groundColour);
    // The square reaches 10 units beyond the row of models on every side, at z = 0.
    const float w = static_cast<float>(halfWidth + 10.0);
    glBegin(GL_QUADS);
    glVertex3f(-w, -w, 0.0f);
    glVertex3f(w, -w, 0.0f);
    glVertex3f(w, w, 0.0f);
    glVertex3f(-w, w, 0.0f);
    glEnd();
    // Leaves the current colour white instead of the ground green for what is drawn next.
    glColor3f(1.0f, 1.0f, 1.0f);
}

// One soldier at the origin, as the game draws it.
void drawSoldier(cMeshCont& meshes, const cTexture& textures, const Options& o, int lod) {
    const int frame = o.frame;
    glEnable(GL_LIGHTING);

    // Head: the eye picture on unit 0 times the expression picture on unit 1.
    glMaterialfv(GL_FRONT, GL_AMBIENT, bodyColour);
    // Both units use GL_MODULATE, so the lit body colour is multiplied by the eye texel and then
    // by the expression texel; white texels keep the body colour.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures.wink[o.blink]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures.faces[o.expression][o.faceFrame]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    meshes.part(cMeshCont::Head, lod).renderMultiTexture(frame);
    // Turns off unit 1 only; unit 0 stays enabled and active for the weapon textures below.
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    // Weapons in their own colours.
    glMaterialfv(GL_FRONT, GL_AMBIENT, weaponColour);
    // GL_DECAL on unit 0 lets the weapon textures show their own colours over the lighting.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glBindTexture(GL_TEXTURE_2D, textures.pistol);
    meshes.part(cMeshCont::Pistol, lod).render(frame);
    glBindTexture(GL_TEXTURE_2D, textures.bazooka);
    if (o.bazooka == Bazooka::Held) meshes.part(cMeshCont::BazookaOn, lod).render(frame);
    if (o.bazooka == Bazooka::Carried) meshes.part(cMeshCont::BazookaOff, lod).render(frame);
    // Texturing is off from here, so hands and feet get the plain lit material.
    glDisable(GL_TEXTURE_2D);

    // Hands and feet in the weapon colour.
    meshes.part(cMeshCont::LeftHand, lod).render(frame);
    meshes.part(cMeshCont::RightHand, lod).render(frame);
    meshes.part(cMeshCont::LeftFoot, lod).render(frame);
    meshes.part(cMeshCont::RightFoot, lod).render(frame);
    glMaterialfv(GL_FRONT, GL_AMBIENT, defaultMaterial);

    // Drawn only when --flame is given, with the flame texture.
    if (o.flame) cQuop::drawMuzzleFlame(meshes, textures.flame, frame);
}

// kind runs from 0 to treeKinds - 1, given by render's loop.
void drawTree(cMeshCont& meshes, const Options& o, int kind) {
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, trunkColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, trunkColour);
    meshes.treeStem(kind).render(o.frame);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, forestColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, forestColour);
    meshes.treeTop(kind).render(o.frame);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, defaultMaterial);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultMaterial);
}

void render(cMeshCont& meshes, const cTexture& textures, const Options& o) {
    glViewport(0, 0, o.width, o.height);
    glClearColor(skyColour[0], skyColour[1], skyColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, defaultMaterial);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultMaterial);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);

    // Only soldiers honour --lod; trees always show every kind.
    const bool single = !o.trees && o.lod >= 0;
    const int count = o.trees ? cMeshCont::treeKinds : single ? 1 : cMeshCont::lodCount;
    const double spacing = o.trees ? treeSpacing : soldierSpacing;
    // Trees: 3 x 5 / 2 = 7.5 half width. halfHeight is also the camera's target height, the middle
    // of a band from the ground at z = 0 up to twice halfHeight.
    const double halfWidth = spacing * count / 2.0;
    const double halfHeight = o.trees ? 3.3 : 1.1;
    setCamera(o, halfWidth, halfHeight, halfHeight);
    drawGround(halfWidth);
    for (int i = 0; i < count; ++i) {
        glPushMatrix();
        // Centres the row on x = 0: with 4 soldiers the offsets are -1.5, -0.5, 0.5, 1.5 times
        // 2.6. The rotation comes after the translation, so each model turns about its own
        // vertical axis.
        glTranslatef(static_cast<float>((i - (count - 1) / 2.0) * spacing), 0.0f, 0.0f);
        glRotatef(static_cast<float>(o.yaw), 0.0f, 0.0f, 1.0f);
        if (o.trees) drawTree(meshes, o, i);
        else drawSoldier(meshes, textures, o, single ? o.lod : i);
        glPopMatrix();
    }
    // Waits for all drawing to finish before main reads the back buffer.
    glFinish();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    bool done = false;
    // Bad arguments give 2 and --help gives 0, both before any folder or window exists.
    if (!parseOptions(argc, argv, o, done)) return exitBadArguments;
    if (done) return 0;
    if (o.verbose) {
        Logger::setCoutMode(true);
        Logger::setGlobalLevel(Logger::DEBUG);
    }

    std::error_code error;
    // Made absolute before the current folder changes to the copy, so a relative --out still
    // refers to the starting folder.
    const fs::path out = fs::absolute(o.out, error);
    ScratchData scratch;
    if (error || !scratch.make(o.dataDir)) {
        std::fprintf(stderr, "model_viewer: can't copy the models and textures of %s\n", o.dataDir.c_str());
        return exitFailed;
    }
    const fs::path home = fs::current_path(error);
    // Entering the copy makes the loaders read from it, and the mesh caches they write land there
    // instead of in DIR.
    fs::current_path(scratch.path(), error);
    if (error) {
        std::fprintf(stderr, "model_viewer: can't enter %s\n", scratch.path().c_str());
        return exitFailed;
    }

    platform::Window window;
    std::string glError;
    // The texture names that load() fills in are GL objects, so the hidden window and its context
    // come before loading.
    if (!gl::openHiddenWindow(window, "Quops model viewer", o.width, o.height, glError)) {
        std::fprintf(stderr, "model_viewer: %s\n", glError.c_str());
        return exitFailed;
    }

    cTexture textures;
    textures.load();
    cMeshCont meshes;
    meshes.load();

    // Missing meshes are only counted: the picture is still drawn and saved, and the exit code
    // reports them.
    int missing = 0;
    for (const cMesh& mesh : meshes.meshes) {
        if (mesh.empty()) ++missing;
    }
    if (missing > 0) std::fprintf(stderr, "model_viewer: %d of %d meshes did not load\n", missing, cMeshCont::meshCount);
    // Only the textures this soldier binds are checked, and only for soldiers; the flame texture
    // is not checked.
    if (!o.trees && (textures.wink[o.blink] == 0 || textures.faces[o.expression][o.faceFrame] == 0 ||
                     textures.pistol == 0 || textures.bazooka == 0)) {
        std::fprintf(stderr, "model_viewer: some soldier textures did not load\n");
        ++missing;
    }

    render(meshes, textures, o);
    // Saved before the old folder is restored; out is absolute, so the current folder does not
    // matter.
    const bool saved = gl::saveBackBuffer(out.string(), o.width, o.height);
    fs::current_path(home, error);
    if (!saved) {
        std::fprintf(stderr, "model_viewer: can't write %s\n", out.c_str());
        return exitFailed;
    }
    std::printf("model_viewer: wrote %s (%d x %d)\n", out.c_str(), o.width, o.height);
    // Returns 1 when anything failed to load, even though the picture was written.
    return missing > 0 ? exitFailed : 0;
}
