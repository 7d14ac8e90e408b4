#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class CharacterController;
class GameObject;
class ParticleSystem;
class Texture;
class Transform;
namespace ui {
class Canvas;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class CleanManager;
class DialogPanel;
class GuidePanel;
class JoystickManager;
class NozzleBtn;
class WaterGun;

// The mission scene's controller, on the player object (camera, gun and walker): the clock,
// walking, the spray tick, washing, nozzles and the hint pulse.
class PlayerController : public engine::Component {
  public:
    static engine::Handle<PlayerController> Instance;

    // What the interface, the win and the tests may read.
    bool Won() const { return _isWin; }
    // Seconds since the set-up (the mission clock, single precision on purpose).
    float Seconds() const { return _seconds; }
    // Shown percentage of the last accepted hit (100 before any).
    int Remaining() const { return _remaining; }
    bool IsWalking() const { return _isMove; }
    bool IsSpraying() const { return _isSpraying; }
    int NozzleIndex() const { return _nozzleIndex; }
    // Half-width of the fan in degrees (0: the straight jet).
    float SprayAngle() const { return _angle; }
    bool IsVertical() const { return _isVertical; }
    bool IsShowingHint() const { return isShowHint; }
    // The mission objects built by the set-up, by mission index.
    const std::vector<engine::Handle<engine::GameObject>>& MissionObjects() const {
        return _missions;
    }
    // The selected mission's dirt surface, once the set-up found it.
    CleanManager* Surface() const;
    // How far the spray's rays reach.
    static constexpr float RayReach = 5.0f;
    // The nozzle's spray point (origin and direction of the centre ray), or nullptr.
    engine::Transform* SprayPoint() const;
    // The four nozzle buttons the set-up made, in order.
    const std::vector<engine::Handle<NozzleBtn>>& NozzleBtns() const { return _nozzleBtns; }

    // Walking direction in the player's frame, normalised on read; writing (0, 0, 0)
    // stops walking but keeps the last direction. SetDir is the touch stick's; the keys and
    // a gamepad's stick push through SetKeyDir, and the two add up, so letting go of one
    // leaves the other walking.
    glm::vec3 Dir() const;
    void SetDir(glm::vec3 d);
    void SetKeyDir(glm::vec3 d);

    // Spray held by one of several hands at once (a thumb on the button, the mouse, Space,
    // a trigger). While held the spray runs until every hand lets go; with the toggle
    // setting a press starts it or stops it and a release does nothing.
    enum class SprayHand { Touch = 1, Mouse = 2, Key = 4, Pad = 8 };
    void HoldSpray(SprayHand hand, bool down, const engine::ui::PointerEventData& at);

    void InitMissonPrefabs();
    void SetMissonCanvasActive(bool isActive);
    void AdAutoPopup();
    // The opening: the guide in the first mission, then the customer's dialog; the dialog
    // alone in the others. Runs from the set-up while the opening is enabled.
    void OpenMission();
    void OpenDialog();
    // After the dialog: a gun from 1 to 8 for a video, taken into hand if it is watched.
    void OfferFreeTrial();
    // Whether set-ups play the opening (a run that starts a mission from the command line
    // skips it unless asked).
    static void SetOpeningEnabled(bool enabled) { _openingEnabled = enabled; }
    static bool OpeningEnabled() { return _openingEnabled; }
    // The pause button: the tip panel with the pause texts; the mission goes on behind it.
    void OnPauseBtnClick();

    void InitWaterGun(int index);
    void InitNozzleBtns();
    void OnNozzleBtnClick(int index);
    void RotateNozzle();
    void OnSprayButtonDown(const engine::ui::PointerEventData& baseData);
    void OnSprayButtonUp();
    void OnSprayButtonDrag(const engine::ui::PointerEventData& baseData);
    void OnHintBtnClick();

    // One fan of rays from the nozzle (what a spray tick fires; its stamps go up at its
    // end, in one upload unless some lie far apart), and one ray of it on its own,
    // uploaded at once.
    void DrawRay(float angle);
    void CheckRay(glm::vec3 origin, glm::vec3 direction);

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Start() override;
    void FixedUpdate(float dt) override;
    void OnDestroy() override;

  private:
    void SetUp();
    void PhysicsStep(float dt);
    void Move(float dt);
    void SprayAngle_1();
    void SprayAngle_2();
    void SprayAngle_3();
    void SprayAngle_4();
    void ShowHint(float dt);
    void BindCanvasButtons();
    void ApplyDir();
    void SetProgress(int remaining);
    // One ray: smoke, progress, the win and the stamp. The mask when it was stamped (and
    // now waits for its upload), else nullptr.
    engine::Texture* WashRay(glm::vec3 origin, glm::vec3 direction);

    // Scene references.
    engine::Handle<JoystickManager> _joystick;
    engine::Handle<engine::CharacterController> _characterController;
    engine::Handle<engine::ParticleSystem> _victoryParticle;
    engine::Handle<engine::GameObject> _canvas;
    engine::Handle<engine::ui::Text> _timer;
    engine::Handle<engine::Transform> _nozzleBtnsTrans;
    std::shared_ptr<engine::Texture> _dirtBrush;
    engine::Handle<engine::ui::Image> _cleanRateImg;
    engine::Handle<engine::ui::Text> _missionNameTxt;
    engine::Handle<engine::ui::Text> _missionProgressTxt;
    engine::Handle<GuidePanel> _guidePanel;
    engine::Handle<DialogPanel> _dialogPanel;
    // Canvas controls wired by the set-up.
    engine::Handle<engine::GameObject> _sprayButton, _rotateButton, _hintButton, _pauseButton;
    // The pause dialog's "back to the main menu", made on the first press.
    std::function<void()> _pauseAction;

    // Clock and walking.
    float _seconds = 0.0f;
    bool _isMove = false;
    bool _isPlayingFootStepAudio = false;
    float _time = 0.0f;
    static inline bool _openingEnabled = true;
    glm::vec3 dir{0.0f};
    // The two walking sources that add up to dir.
    glm::vec3 _touchDir{0.0f};
    bool _touchWalks = false;
    glm::vec3 _keyDir{0.0f};

    // Spraying.
    bool _isSpraying = false;
    int _sprayHands = 0;
    std::string _sprayAudio;
    engine::Handle<engine::Transform> _sprayPos;
    engine::Handle<WaterGun> _waterGun;
    int _nozzleIndex = 0;
    std::vector<engine::Handle<NozzleBtn>> _nozzleBtns;
    float _angle = 0.0f;
    int _lineCount = 8;
    bool _isVertical = false;

    // Painting.
    engine::Handle<CleanManager> _cm;
    glm::ivec2 lastPaintPixelPosition{0, 0};
    std::vector<glm::vec3> _fan;  // the tick's ray directions, storage kept between ticks
    bool _isWin = false;
    int _remaining = 100;
    std::vector<engine::Handle<engine::GameObject>> _missions;

    // Hint.
    bool isShowHint = false;
    float value = 1.0f;
    float hintTime = 3.0f;
    bool isReverse = false;
};

}  // namespace game
