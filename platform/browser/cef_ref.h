#pragma once
// Reference counting as the browser runtime's classes use it: every object that crosses between
// the plug-in and the runtime is counted, held through CefRefPtr and deleted by its last Release.
#include <atomic>
#include <utility>

class CefBaseRefCounted {
public:
    virtual void AddRef() const = 0;
    // True when this call released the last reference (the object is gone).
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;
    virtual bool HasAtLeastOneRef() const = 0;

protected:
    virtual ~CefBaseRefCounted() = default;
};

class CefRefCount {
public:
    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) >= 1; }

private:
    mutable std::atomic<int> count_{0};
};

// Gives a class the four counting slots; the class deletes itself on the last Release.
#define IMPLEMENT_REFCOUNTING(ClassName)                                               \
public:                                                                                \
    void AddRef() const override { ref_count_.AddRef(); }                              \
    bool Release() const override {                                                    \
        if (!ref_count_.Release()) return false;                                       \
        delete static_cast<const ClassName*>(this);                                    \
        return true;                                                                   \
    }                                                                                  \
    bool HasOneRef() const override { return ref_count_.HasOneRef(); }                 \
    bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); }   \
                                                                                       \
private:                                                                               \
    CefRefCount ref_count_

template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.p_) {}
    template <class U>
    CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
    CefRefPtr(CefRefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~CefRefPtr() {
        if (p_) p_->Release();
    }
    CefRefPtr& operator=(CefRefPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const CefRefPtr& other) const { return p_ == other.p_; }

private:
    T* p_ = nullptr;
};
