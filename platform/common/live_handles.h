// The handles a set of calls has given out and not yet had back, under one lock: a handle is
// looked up here before it is used, so that a closed, stale or forged one is refused and never
// followed. The calls own the objects; the set only says which are live.
#pragma once
#include <mutex>
#include <unordered_set>

namespace platform::common {

template <typename T>
class LiveHandles {
  public:
    void Add(T* object) {
        const std::lock_guard<std::mutex> lock(m_);
        live_.insert(object);
    }

    // The object behind a live handle; nullptr for anything else, nullptr included.
    T* Find(const void* handle) const {
        const std::lock_guard<std::mutex> lock(m_);
        T* object = static_cast<T*>(const_cast<void*>(handle));
        return handle != nullptr && live_.count(object) != 0 ? object : nullptr;
    }

    // A copy of what a live handle holds, taken under the lock so that a close on another
    // thread cannot free it halfway; false for anything but a live handle.
    bool CopyOf(const void* handle, T& out) const {
        const std::lock_guard<std::mutex> lock(m_);
        T* object = static_cast<T*>(const_cast<void*>(handle));
        if (handle == nullptr || live_.count(object) == 0) {
            return false;
        }
        out = *object;
        return true;
    }

    // Takes a live handle out of the set; the caller then frees its object. nullptr when the
    // handle was not live (closed already, or never ours): nothing is to be freed then.
    T* Take(const void* handle) {
        const std::lock_guard<std::mutex> lock(m_);
        T* object = static_cast<T*>(const_cast<void*>(handle));
        return handle != nullptr && live_.erase(object) != 0 ? object : nullptr;
    }

    // Calls visit(T&) for each live object, under the lock: visit must not use the set.
    template <typename Visit>
    void ForEach(Visit visit) const {
        const std::lock_guard<std::mutex> lock(m_);
        for (T* object : live_) {
            visit(*object);
        }
    }

  private:
    mutable std::mutex m_;
    std::unordered_set<T*> live_;
};

}  // namespace platform::common
