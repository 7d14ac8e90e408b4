#pragma once

namespace game {

// A process-wide service made on first use. A subclass befriends Singleton<itself> and
// keeps its parameterless constructor private:
//
//     class ObjectPool : public Singleton<ObjectPool> {
//         friend class Singleton<ObjectPool>;
//         ObjectPool() = default;
//     };
//
// The instance is never destroyed during a run: the caches hold engine resources (GL
// textures, mixer chunks) whose devices are gone by the time statics are torn down, so it
// is deliberately left to the end of the process.
template <class T>
class Singleton {
  public:
    static T& GetInstance() {
        if (!_instance) _instance = new T();  // never freed, see above
        return *_instance;
    }

    // Tests only: forgets the instance so the next GetInstance makes a fresh one.
    static void ResetInstanceForTests() {
        delete _instance;
        _instance = nullptr;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    static inline T* _instance = nullptr;
};

}  // namespace game
