/*
 * Each activation starts a routine that waits RecycleDelay seconds and then files the object in
 * the ObjectPool.
 */
#include "game/services/PoolObject.h"

#include "engine/core/GameObject.h"
#include "game/services/ObjectPool.h"

namespace game {

void PoolObject::OnEnable() {
    StartRoutine(DelayRecycle(RecycleDelay));
}

engine::Routine PoolObject::DelayRecycle(float interval) {
    co_await engine::WaitSeconds(interval);
    ObjectPool::GetInstance().RecycleGo(GetGameObject());
}

}  // namespace game
