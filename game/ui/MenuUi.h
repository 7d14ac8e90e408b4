#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/data/Dialogs.h"
#include "game/data/GameShell.h"

namespace engine::ui {
class Button;
}

namespace game::menu {

// The component T on the child at `path` under `root` (an empty path: on `root` itself),
// or nullptr with a log line naming `who` (a missing child is a content fault; the panel
// carries on without it).
template <class T>
T* Find(const engine::GameObject& root, std::string_view path, std::string_view who) {
    const engine::GameObject* child = path.empty() ? &root : root.FindChild(path);
    T* found = child ? child->template GetComponent<T>() : nullptr;
    if (!found)
        engine::Log::Error(std::string(who) + ": nothing fitting at '" + std::string(path) +
                           "' under " + root.HierarchyPath());
    return found;
}

// Binds the click of the button at `path` under `root` to `onClick`; the button, or
// nullptr (logged) when there is none.
engine::ui::Button* BindClick(const engine::GameObject& root, std::string_view path,
                              std::function<void()> onClick, std::string_view who);

// Every menu button handler starts with the click sound.
void PlayClick();

// Puts a pop-up made at run time under the scene object "Canvas", stretched over it at
// scale one. False (the object is destroyed, logged) when there is no canvas.
bool AttachToCanvas(engine::GameObject& popUp, std::string_view who);

// The dialog of `texts` with its two button actions (either may be empty).
TipRequest Dialog(const DialogTexts& texts, std::function<void()> action1 = {},
                  std::function<void()> action2 = {});

// The full-width yen sign and plain decimal digits: 2000 -> "￥2000".
std::string Money(int amount);

}  // namespace game::menu
