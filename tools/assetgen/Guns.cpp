/*
 * Builds the water guns from a table of looks, one row per index. BuildGun stacks boxes and tubes
 * along +Z, with the grip below y = 0 and the body above it, and keeps a running tip position that
 * moves forward with each nozzle piece. That final tip places the SprayPos marker, so anything
 * added to the front of a barrel must also advance it. Style is a current setting of the builder
 * and applies to the shapes that follow.
 */
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Parts.h"

namespace assetgen {

using namespace parts;
using B = ModelBuilder;

namespace {

enum class Tank { None, Top, Twin, Back };

// One gun's look: a toy-like pistol body for the cheap ones, a trigger gun with a lance
// for the professional ones.
struct GunSpec {
    glm::vec4 body, accent, nozzle;
    float bodyLength;  // body from the grip forward
    float bodyHeight;
    float barrelLength;  // beyond the body
    float barrelRadius;
    Tank tank;
    bool lance;  // metal lance instead of a plastic barrel
};

// Row order matters: BuildGun also uses the index for size and trim, and its nozzle formula relies
// on the lances starting at row 5.
const GunSpec Guns[GunCount] = {
    {Rgb(255, 214, 40), Rgb(255, 120, 40), Rgb(255, 120, 40), 0.1f, 0.06f, 0.08f, 0.014f,
     Tank::None, false},
    {Rgb(60, 150, 250), Rgb(255, 255, 255), Rgb(255, 200, 40), 0.12f, 0.065f, 0.1f, 0.016f,
     Tank::Top, false},
    {Rgb(90, 200, 90), Rgb(255, 230, 60), Rgb(250, 90, 60), 0.15f, 0.07f, 0.12f, 0.018f, Tank::Twin,
     false},
    {Rgb(160, 90, 220), Rgb(255, 150, 210), Rgb(80, 230, 230), 0.18f, 0.075f, 0.16f, 0.02f,
     Tank::Top, false},
    {Rgb(240, 60, 60), Rgb(250, 250, 250), Rgb(60, 60, 70), 0.2f, 0.08f, 0.2f, 0.02f, Tank::Back,
     false},
    {Rgb(255, 140, 30), Rgb(50, 50, 60), Rgb(255, 220, 40), 0.16f, 0.07f, 0.36f, 0.012f, Tank::None,
     true},
    {Rgb(30, 180, 170), Rgb(40, 44, 52), Rgb(255, 90, 90), 0.17f, 0.075f, 0.48f, 0.012f, Tank::None,
     true},
    {Rgb(255, 210, 0), Rgb(36, 38, 46), Rgb(36, 38, 46), 0.18f, 0.08f, 0.58f, 0.013f, Tank::None,
     true},
    {Rgb(70, 110, 230), Rgb(210, 216, 226), Rgb(255, 160, 40), 0.19f, 0.085f, 0.68f, 0.014f,
     Tank::None, true},
    {Rgb(220, 30, 40), Rgb(36, 38, 46), Rgb(255, 210, 0), 0.2f, 0.09f, 0.8f, 0.015f, Tank::Back,
     true},
};

// A cylinder along +Z from z0 to z1 around (x, y).
void Tube(B& b, float x, float y, float z0, float z1, float radius, int segments, bool front = true,
          bool back = true) {
    b.Push();
    // Moving before turning makes the rotation pivot on the tube's rear end, so the cylinder's
    // length runs from z0 to z1. z1 is expected to be the larger.
    b.Translate({x, y, z0});
    b.Rotate(90.0f, {1, 0, 0});  // local +Y turns to +Z
    b.Cylinder({0, 0, 0}, radius, z1 - z0, segments, front, back);
    b.Pop();
}

}  // namespace

// The index is used unchecked and must lie in 0 to GunCount - 1.
Model BuildGun(int index) {
    const GunSpec& g = Guns[index];
    B b("WaterGun_" + std::to_string(index));
    // Half the grip's width, growing with the index: 0.024 for gun 0 and 0.0375 for gun 9.
    const float w = 0.024f + 0.0015f * static_cast<float>(index);
    // Grip, tilted back like a pistol's.
    b.SetStyle(Paint(g.accent));
    b.Push();
    b.Rotate(-14.0f, {1, 0, 0});
    b.Box({-w, -0.13f, -0.035f}, {w, 0.0f, 0.03f});
    b.Pop();
    // Body and trigger.
    b.SetStyle(Paint(g.body));
    b.Box({-w - 0.004f, 0.0f, -0.06f}, {w + 0.004f, g.bodyHeight, g.bodyLength});
    b.SetStyle(Paint(g.accent));
    b.Box({-0.006f, -0.045f, 0.035f}, {0.006f, 0.0f, 0.05f});
    b.SetStyle(Paint(g.body));
    b.Box({-0.008f, -0.06f, 0.03f}, {0.008f, -0.05f, 0.09f});
    // The barrel, sleeves, nozzle and spray marker share this height, so they stay on one axis.
    const float barrelY = 0.62f * g.bodyHeight;
    float tip = g.bodyLength;
    if (g.lance) {
        // Hose stub under the grip and a steel lance with grips.
        b.SetStyle(Paint(Rgb(40, 40, 46)));
        Tube(b, 0.0f, -0.13f, -0.09f, -0.03f, 0.014f, 8);
        b.SetStyle(Of(palette::Steel, Surface::Metal));
        // The rear cap is left out because that end sits against the front of the body.
        Tube(b, 0.0f, barrelY, g.bodyLength, g.bodyLength + g.barrelLength, g.barrelRadius, 8, true,
             false);
        b.SetStyle(Paint(g.accent));
        Tube(b, 0.0f, barrelY, g.bodyLength + 0.04f, g.bodyLength + 0.14f, g.barrelRadius + 0.012f,
             8);
        // From gun 7 on, a second sleeve starts 30 percent along the lance; on gun 7 it runs from
        // z = 0.354 to 0.454.
        if (index >= 7) {
            Tube(b, 0.0f, barrelY, g.bodyLength + 0.3f * g.barrelLength,
                 g.bodyLength + 0.3f * g.barrelLength + 0.1f, g.barrelRadius + 0.014f, 8);
        }
        tip = g.bodyLength + g.barrelLength;
        // Nozzle: a wider cone-ish head, bigger on the top guns.
        const float head = 0.02f + 0.003f * static_cast<float>(index - 5);
        b.SetStyle(Paint(g.nozzle));
        // The head's radius grows from 0.02 on gun 5 to 0.032 on gun 9.
        Tube(b, 0.0f, barrelY, tip, tip + 0.05f, head, 8);
        tip += 0.05f;
        if (index >= 8) {
            b.SetStyle(Of(palette::Steel, Surface::Metal));
            Tube(b, 0.0f, barrelY, tip, tip + 0.015f, head * 0.6f, 8);
            tip += 0.015f;
        }
    } else {
        b.SetStyle(Paint(g.body));
        Tube(b, 0.0f, barrelY, g.bodyLength, g.bodyLength + g.barrelLength, g.barrelRadius + 0.006f,
             8, true, false);
        tip = g.bodyLength + g.barrelLength;
        b.SetStyle(Paint(g.nozzle));
        Tube(b, 0.0f, barrelY, tip, tip + 0.025f, g.barrelRadius, 8);
        tip += 0.025f;
    }
    // Water tanks.
    const float top = g.bodyHeight;
    // Tank colour for the whole switch; the Back case changes it to the accent colour for its cap
    // after the tank's box is made.
    b.SetStyle(Of(Rgb(150, 215, 255), Surface::Plastic));
    switch (g.tank) {
        case Tank::Top:
            Tube(b, 0.0f, top + 0.035f, -0.04f, g.bodyLength - 0.01f, 0.035f, 10);
            break;
        case Tank::Twin:
            Tube(b, -0.03f, top + 0.03f, -0.04f, g.bodyLength, 0.028f, 8);
            Tube(b, 0.03f, top + 0.03f, -0.04f, g.bodyLength, 0.028f, 8);
            break;
        case Tank::Back:
            // The tank ends at z = -0.06, exactly where the body begins.
            b.Box({-w - 0.01f, 0.0f, -0.2f}, {w + 0.01f, top + 0.05f, -0.06f});
            b.SetStyle(Paint(g.accent));
            b.Box({-w - 0.012f, top + 0.05f, -0.16f}, {w + 0.012f, top + 0.07f, -0.1f});
            break;
        case Tank::None:
            break;
    }
    // Sight ridge and a stripe so each gun reads differently at a glance.
    b.SetStyle(Paint(g.accent));
    b.Box({-0.006f, top, g.bodyLength - 0.04f}, {0.006f, top + 0.014f, g.bodyLength - 0.01f});
    // The side stripes start at w + 0.004, the body's own half width, and stand out by 0.003, so
    // they do not share a plane with it and flicker.
    b.Box({w + 0.004f, 0.3f * g.bodyHeight, 0.0f},
          {w + 0.007f, 0.5f * g.bodyHeight, g.bodyLength - 0.02f});
    b.Box({-w - 0.007f, 0.3f * g.bodyHeight, 0.0f},
          {-w - 0.004f, 0.5f * g.bodyHeight, g.bodyLength - 0.02f});
    // Gun 0 ends at 0.1 + 0.08 + 0.025 = 0.205, gun 9 at 0.2 + 0.8 + 0.05 + 0.015 = 1.065. The
    // marker points along +Z, the way the barrel does.
    b.Marker("SprayPos", {0.0f, barrelY, tip}, {0.0f, 0.0f, 1.0f});
    return b.Finish();
}

}  // namespace assetgen
