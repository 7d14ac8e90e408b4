#include "app/autoplay/Washer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/WaterGun.h"

namespace app::autoplay {

namespace {

// The spray reaches 5 units from the nozzle; aim a little inside that.
constexpr float Reach = 4.6f;
// Where the player stands in front of dirt it walks to, from the dirt.
constexpr float StandOff = 2.6f;
// Spots are laid this far apart over the mesh.
constexpr float SpotSpacing = 0.3f;
constexpr std::size_t MostSpots = 60000;
// A texel counts as dirty above this much green (0..255).
constexpr int DirtyGreen = 40;
// A hit this close in the atlas (Manhattan texels) is on the spot's own face.
constexpr int TexelSlack = 12;
// Look drags turn 5 degrees per pixel and second of the frame; a thumb flicks at most this
// far in one frame.
constexpr float DegreesPerPixelSecond = 5.0f;
constexpr float MostPixelsPerFrame = 40.0f;
// A look finger re-grips once it has slid this far (a share of the screen height).
constexpr float LookSlide = 0.3f;
// The stick's finger pushes one and a half radii out (the radius is 90 px at 1080 high).
constexpr float StickPush = 1.5f * 90.0f / 1080.0f;
// A dirty spot aimed at this long without washing is put aside for a while.
constexpr double AimPatience = 0.8;
constexpr double AsideSeconds = 4.0;
// A walk that gains less than this in a second is stuck.
constexpr float WalkProgress = 0.4f;
constexpr float Arrived = 0.35f;
// A held control that does not answer this long after its press is pressed again.
constexpr double RegripAfter = 0.1;

float YawOf(glm::vec3 d) {
    return glm::degrees(std::atan2(d.x, d.z));
}
// Positive pitch looks down.
float PitchOf(glm::vec3 d) {
    return -glm::degrees(std::asin(std::clamp(d.y / glm::length(d), -1.0f, 1.0f)));
}
float WrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}
glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

std::optional<glm::vec2> CentreOf(const char* path) {
    auto* go = ScriptRunner::FindByPathSuffix(path);
    if (!go) return std::nullopt;
    return ScriptRunner::ScreenCentre(*go);
}

}  // namespace

Washer::Washer(engine::Engine& engine, engine::SyntheticInput& input)
    : _engine(engine), _input(input) {}

Washer::~Washer() = default;

void Washer::Release() {
    // The run may have lifted every finger already (its end).
    if (_sprayDown && _input.IsDown(SprayFinger)) _input.PointerUp(SprayFinger);
    if (_lookDown && _input.IsDown(LookFinger)) _input.PointerUp(LookFinger);
    StopWalking();
    _sprayDown = _lookDown = false;
}

void Washer::Prepare(game::PlayerController& pc) {
    _player = engine::Handle<game::PlayerController>(&pc);
    _spots.clear();
    _target.reset();
    _walking = false;
    _nozzleStep = 0;
    _surface = {};
    _sprayPoint = {};
    auto* cm = pc.Surface();
    if (!cm || !cm->DirtMaskTexture()) return;
    auto* go = cm->GetGameObject();
    auto* mr = go->GetComponent<engine::MeshRenderer>();
    if (!mr || !mr->Mesh() || !mr->Mesh()->HasUvs()) return;
    _surface = engine::Handle<engine::GameObject>(go);
    if (auto* gunPos = pc.GetGameObject()->FindChild("Main Camera/GunPos"))
        for (std::size_t i = 0; i < gunPos->ChildCount(); ++i)
            if (auto* gun = gunPos->Child(i)->GetComponent<game::WaterGun>())
                if (auto* sp = gun->_sprayPos.Get()) _sprayPoint = sp->GetGameObject();

    const auto& mesh = *mr->Mesh();
    const auto& mask = *cm->DirtMaskTexture();
    glm::mat4 world = go->GetTransform().LocalToWorld();
    glm::mat3 normalWorld = glm::transpose(glm::inverse(glm::mat3(world)));
    float spacing = SpotSpacing;
    for (int attempt = 0; attempt < 4; ++attempt, spacing *= 1.6f) {
        _spots.clear();
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            std::uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            glm::vec3 p[3];
            for (int k = 0; k < 3; ++k) p[k] = glm::vec3(world * glm::vec4(mesh.positions[i[k]], 1));
            glm::vec3 n = normalWorld * (mesh.normals.size() == mesh.positions.size()
                                             ? mesh.normals[i[0]] + mesh.normals[i[1]] +
                                                   mesh.normals[i[2]]
                                             : glm::cross(p[1] - p[0], p[2] - p[0]));
            if (glm::length(n) < 1e-6f) continue;
            n = glm::normalize(n);
            float edge = std::max({glm::length(p[1] - p[0]), glm::length(p[2] - p[1]),
                                   glm::length(p[0] - p[2])});
            int cuts = std::clamp(static_cast<int>(std::ceil(edge / spacing)), 1, 64);
            for (int a = 0; a < cuts; ++a)
                for (int b = 0; a + b < cuts; ++b) {
                    float u = (a + 1.0f / 3.0f) / cuts, v = (b + 1.0f / 3.0f) / cuts;
                    float w = 1.0f - u - v;
                    glm::vec2 uv = mesh.uvs[i[0]] * w + mesh.uvs[i[1]] * u + mesh.uvs[i[2]] * v;
                    glm::ivec2 texel{std::clamp(int(uv.x * mask.Width()), 0, mask.Width() - 1),
                                     std::clamp(int(uv.y * mask.Height()), 0, mask.Height() - 1)};
                    _spots.push_back({p[0] * w + p[1] * u + p[2] * v, n, texel});
                }
        }
        if (_spots.size() <= MostSpots) break;
    }
}

bool Washer::Dirty(const Spot& s) const {
    auto* pc = _player.Get();
    auto* cm = pc ? pc->Surface() : nullptr;
    if (!cm || !cm->DirtMaskTexture()) return false;
    return cm->DirtMaskTexture()->GetPixel8(s.texel.x, s.texel.y)[1] > DirtyGreen;
}

std::optional<std::size_t> Washer::SpotInSight(glm::vec3 origin, glm::vec3 forward, double now) {
    struct Candidate {
        float angle;
        std::size_t index;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < _spots.size(); ++i) {
        const auto& s = _spots[i];
        glm::vec3 to = s.position - origin;
        float d = glm::length(to);
        if (d > Reach || d < 0.3f || s.asideUntil > now) continue;
        if (glm::dot(s.normal, to) >= 0.0f || !Dirty(s)) continue;
        candidates.push_back({glm::dot(forward, to / d), i});
    }
    // The smallest turn first: the spray sweeps on from where it is.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.angle > b.angle; });
    int tries = 0;
    for (const auto& c : candidates) {
        if (++tries > 24) break;
        if (InSight(origin, _spots[c.index])) return c.index;
    }
    return std::nullopt;
}

bool Washer::InSight(glm::vec3 origin, const Spot& s) const {
    auto* world = engine::PhysicsWorld::TryCurrent();
    if (!world) return false;
    auto hit = world->Raycast(origin, s.position - origin, Reach + 0.2f);
    if (!hit || hit->gameObject.Get() != _surface.Get()) return false;
    // Near the spot in the world and in the atlas: a face beside it (a corner, a ledge)
    // washes texels of its own.
    auto* cm = _player.Get() ? _player.Get()->Surface() : nullptr;
    if (!cm || !cm->DirtMaskTexture()) return false;
    const auto& mask = *cm->DirtMaskTexture();
    glm::ivec2 texel{static_cast<int>(hit->textureCoord.x * mask.Width()),
                     static_cast<int>(hit->textureCoord.y * mask.Height())};
    return glm::length(hit->point - s.position) < 0.12f &&
           std::abs(texel.x - s.texel.x) + std::abs(texel.y - s.texel.y) < TexelSlack;
}

std::optional<std::size_t> Washer::SpotToWalkTo(glm::vec3 player, double now) {
    std::optional<std::size_t> best;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < _spots.size(); ++i) {
        const auto& s = _spots[i];
        if (s.asideUntil > now || !Dirty(s)) continue;
        // Dirt on a roof or a floor is washed from wherever the walls' dirt took us.
        glm::vec3 out = Flat(s.normal);
        if (glm::length(out) < 0.3f) continue;
        float rise = s.position.y - player.y;
        if (std::abs(rise) > Reach - 0.4f) continue;
        glm::vec3 stand = s.position + glm::normalize(out) * StandOff;
        float d = glm::length(Flat(stand - player));
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void Washer::PutAside(glm::vec3 around, float radius, double until) {
    for (auto& s : _spots)
        if (glm::length(s.position - around) < radius) s.asideUntil = until;
}

void Washer::Turn(glm::vec3 origin, glm::vec3 forward, glm::vec3 target, float dt) {
    glm::vec3 want = target - origin;
    if (glm::length(want) < 1e-4f || dt <= 0.0f) return;
    float yawError = WrapDegrees(YawOf(want) - YawOf(forward));
    float pitchError = PitchOf(want) - PitchOf(forward);
    float perPixel = DegreesPerPixelSecond * dt;
    glm::vec2 move{yawError / perPixel, -pitchError / perPixel};
    if (float len = glm::length(move); len > MostPixelsPerFrame) move *= MostPixelsPerFrame / len;
    if (glm::length(move) < 0.5f) return;
    float height = _engine.GetInput().ScreenSize().y;
    if (_lookDown && glm::length(_lookAt - _lookRest) > LookSlide * height) {
        _input.PointerUp(LookFinger, _lookAt);
        _lookDown = false;
        return;  // the thumb goes down again next frame
    }
    if (!_lookDown) {
        glm::vec2 screen = _engine.GetInput().ScreenSize();
        _lookRest = {screen.x * 0.5f, screen.y * 0.62f};
        if (!_input.PointerDown(LookFinger, _lookRest)) return;
        _lookAt = _lookRest;
        _lookDown = true;
    }
    _lookAt += move;
    _input.PointerMove(LookFinger, _lookAt);
}

void Washer::Walk(glm::vec3 player, float yaw, glm::vec3 goal) {
    glm::vec3 to = Flat(goal - player);
    if (glm::length(to) < Arrived) {
        StopWalking();
        return;
    }
    to = glm::normalize(to);
    // Into the player's frame: the stick's up is the view's forward, right is right.
    float r = glm::radians(yaw);
    glm::vec2 stick{to.x * std::cos(r) - to.z * std::sin(r), to.x * std::sin(r) + to.z * std::cos(r)};
    float height = _engine.GetInput().ScreenSize().y;
    if (!_stickDown) {
        auto* knob = ScriptRunner::FindByPathSuffix("JoystickBase/Knob");
        auto* base = knob ? knob->Parent() : nullptr;
        if (!base) return;
        _stickRest = glm::vec2(base->GetTransform().Position());
        if (!_input.PointerDown(StickFinger, _stickRest)) return;
        _stickDown = true;
    }
    _input.PointerMove(StickFinger, _stickRest + stick * StickPush * height);
}

void Washer::StopWalking() {
    if (_stickDown && _input.IsDown(StickFinger)) _input.PointerUp(StickFinger);
    _stickDown = false;
}

bool Washer::HoldSpray() {
    const double now = _engine.GetTime().time;
    if (_sprayDown) {
        // The window can take every finger away (focus lost): a spray that stopped under a
        // held finger is pressed again, as a player would, once the press has had a frame.
        auto* pc = _player.Get();
        if (!pc || pc->IsSpraying() || now - _sprayAt < RegripAfter) return true;
        if (_input.IsDown(SprayFinger)) _input.PointerUp(SprayFinger);
        _sprayDown = false;
        return false;
    }
    auto at = CentreOf("MissionCanvas/SprayButton");
    if (!at) return false;
    _sprayDown = _input.PointerDown(SprayFinger, *at);
    _sprayAt = now;
    return _sprayDown;
}

void Washer::Step(float dt) {
    auto* pc = game::PlayerController::Instance.Get();
    auto* canvas = ScriptRunner::FindByPathSuffix("MissionCanvas/SprayButton");
    if (!pc || pc->Won() || !canvas) {
        Release();
        if (!pc) _player = {};
        return;
    }
    if (_player.Get() != pc || !_surface) Prepare(*pc);
    auto* spray = _sprayPoint.Get();
    if (!_surface || !spray) return;
    const double now = _engine.GetTime().time;

    // The narrow fan (the second nozzle): press "2" once, as the keyboard's nozzle key.
    if (_nozzleStep == 0) {
        _input.Key("2", true);
        ++_nozzleStep;
    } else if (_nozzleStep == 1) {
        _input.Key("2", false);
        ++_nozzleStep;
    }

    glm::vec3 origin = spray->GetTransform().Position();
    glm::vec3 forward = spray->GetTransform().Forward();
    glm::vec3 player = pc->GetTransform().Position();

    // Seen from where the nozzle is now (turning moves it), the spot may be hidden.
    if (_target && !_walking && !InSight(origin, _spots[*_target])) {
        PutAside(_spots[*_target].position, 0.1f, now + 2.0 * AsideSeconds);
        _target.reset();
    }
    if (_target && !_walking && now - _targetSince > AimPatience) {
        PutAside(_spots[*_target].position, 0.15f, now + AsideSeconds);
        _target.reset();
    }
    if (_target && (!Dirty(_spots[*_target]) || now >= _nextChoice)) _target.reset();
    if (!_target || _walking) {
        if (auto seen = SpotInSight(origin, forward, now)) {
            if (_aimed != seen) _targetSince = now;
            _aimed = seen;
            _target = seen;
            _walking = false;
            StopWalking();
            _nextChoice = now + 0.5;
        } else if (!_walking || !_target) {
            _target = SpotToWalkTo(player, now);
            _walking = _target.has_value();
            if (_walking) {
                const auto& s = _spots[*_target];
                _walkGoal = s.position + glm::normalize(Flat(s.normal)) * StandOff;
                _walkCheckAt = now + 1.0;
                _walkCheckFrom = player;
                _nextChoice = now + 30.0;
            }
        }
    }
    if (!_target) {
        StopWalking();
        return;
    }
    HoldSpray();
    Turn(origin, forward, _spots[*_target].position, dt);
    if (_walking) {
        Walk(player, pc->GetTransform().EulerAngles().y, _walkGoal);
        if (now >= _walkCheckAt) {
            if (glm::length(Flat(player - _walkCheckFrom)) < WalkProgress) {
                // Blocked: leave that dirt for now and look for other dirt.
                PutAside(_spots[*_target].position, 1.5f, now + 3.0 * AsideSeconds);
                _target.reset();
                _walking = false;
                StopWalking();
            } else {
                _walkCheckAt = now + 1.0;
                _walkCheckFrom = player;
            }
        }
        if (!_stickDown && _walking) {
            // Arrived without the dirt in sight from here: try elsewhere.
            if (_target) PutAside(_spots[*_target].position, 0.5f, now + AsideSeconds);
            _target.reset();
            _walking = false;
        }
    }
}

}  // namespace app::autoplay
