#pragma once
// A non-owning reference to a tree object (node or control). The tree owns its objects; a
// handle reads as gone once the object has been freed, so records that outlive a removed
// visual never touch a dangling pointer.

#include <memory>

namespace mb {

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(const std::shared_ptr<T>& object) : ref_(object) {}  // NOLINT: implicit by design
    template <class U>
    Handle(const Handle<U>& other) : ref_(other.lock()) {}  // NOLINT

    // Null once the object is freed.
    T* get() const { return ref_.lock().get(); }
    std::shared_ptr<T> lock() const { return ref_.lock(); }
    bool alive() const { return !ref_.expired(); }
    explicit operator bool() const { return alive(); }
    T* operator->() const { return get(); }
    void reset() { ref_.reset(); }

    bool operator==(const Handle& other) const {
        return !ref_.owner_before(other.ref_) && !other.ref_.owner_before(ref_);
    }

  private:
    std::weak_ptr<T> ref_;
};

}  // namespace mb
