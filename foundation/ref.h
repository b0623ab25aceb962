#pragma once
// Shared references and checkable object wrappers.
//
// RefC<T> counts its holders like a shared pointer, but the count never destroys the object:
// every count block carries an empty deleter. An object is destroyed by Delete on one of its
// references (or by its owner directly); otherwise it lives until the process ends. A reference
// that owns its object reports the leak when the last holder goes away without Delete.
//
// The release build holds the bare pointer: no count, no leak or holder warnings, no reports.
// Casts stay checked there: a wrong-type Cast still yields an empty reference.
//
// ObjectRefC<T> is a cache element that wraps a pointer to a polymorphic object; the cache
// frees the object through Release when it frees the slot.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>

#include "foundation/checkable.h"
#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

// Types whose objects are released through their own interface (platform interfaces) specialise
// this to false: Delete then reports and empties the reference but frees nothing.
template <class T>
struct RefFreesOnDeleteC : std::true_type {};

struct NoOpDeleter {
  template <class T>
  void operator()(T*) const noexcept {}
};

template <class T>
class RefC;

template <class T>
struct TypeNameC<RefC<T>> {
  static std::string Get() { return "class " + TemplateName("RefC", {TypeName<T>()}); }
};

namespace ref_detail {

// What an empty reference's operator* hands back: a placeholder where one can be made, so the
// caller's mistake goes no further than the report.
template <class T>
T& Placeholder() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    static T placeholder{};
    return placeholder;
  } else {
    std::abort();
  }
}

}  // namespace ref_detail

template <class T>
class RefC {
  template <class U>
  friend class RefC;
  using Storage = std::conditional_t<kChecked, std::shared_ptr<T>, T*>;

 public:
  RefC() = default;
  explicit RefC(T* object, bool owned = false) : ptr_(Make(object)), owned_(owned) {}
  // Takes the pointer and its count block over. The release build keeps only the pointer, so
  // the shared pointer's own holders decide how long the object lives there.
  explicit RefC(std::shared_ptr<T> shared) : ptr_(Adopt(std::move(shared))) {}
  RefC(const RefC&) = default;
  RefC& operator=(const RefC&) = default;
  // A reference to a derived class converts to one to its base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  RefC(const RefC<U>& other) : RefC(other.template Cast<T>()) {}

  ~RefC() {
    if constexpr (kChecked) {
      if (ptr_ && owned_ && ptr_.use_count() == 1) {
        StreamLockC lock(StreamMutex());
        gWarningStream << "WARNING: abandoning piece of owned memory, leak will result" << LineEnd;
      }
    }
  }

  // A non-null pointer gets a fresh count block, null empties the reference; owned stays.
  RefC& operator=(T* object) {
    ptr_ = Make(object);
    return *this;
  }

  bool IsNull() const { return Raw() == nullptr; }
  bool IsOwned() const { return owned_; }
  // Holders of this count block (0 when empty; always 0 in the release build).
  long UseCount() const {
    if constexpr (kChecked)
      return ptr_.use_count();
    else
      return 0;
  }

  T* Get() const { return Checked("Get", " attempting to Get() NULL value in ReferenceC!"); }
  T* GetPtr() const {
    return Checked("GetPtr", " attempting to Get() NULL pointer in ReferenceC!");
  }
  T* operator->() const {
    return Checked("operator ->", " attempting to dereference NULL value in ObjectReferenceC!");
  }
  T& operator*() const {
    T* object = Checked("operator *", " attempting to dereference NULL value in ReferenceC!");
    return object ? *object : ref_detail::Placeholder<T>();
  }

  template <class U>
  RefC<U> Cast() const {
    RefC<U> result;
    result.owned_ = owned_;
    if (IsNull()) {
      Report("Cast", " attempting to Cast() NULL value in ReferenceC!");
      return result;
    }
    U* converted = Convert<U>(Raw());
    if (converted == nullptr) {
      Report("Cast", "attempting to cast to an unsafe type");
      return result;
    }
    if constexpr (kChecked) {
      result.ptr_ = std::shared_ptr<U>(ptr_, converted);
    } else {
      result.ptr_ = converted;
    }
    return result;
  }

  template <class U>
  U* CastPtr() const {
    if (IsNull()) Report("CastPtr", " attempting to Cast() NULL value in ReferenceC!");
    U* converted = IsNull() ? nullptr : Convert<U>(Raw());
    if (converted == nullptr) Report("CastPtr", " attempting to Cast() to an unsafe type");
    return converted;
  }

  // Destroys the object at once, whatever the other holders; they keep a dangling pointer,
  // which is why their number is reported.
  void Delete() {
    if (IsNull()) {
      if constexpr (kChecked) {
        WriteReport(gErrorStream, "WARNING:", MethodName("Delete").c_str(),
                    " attempting to delete NULL reference");
      }
      return;
    }
    if constexpr (kChecked) {
      const long others = ptr_.use_count() - 1;
      if (others > 0) {
        WriteReport(gWarningStream, "WARING:", MethodName("Delete").c_str(),
                    " deleting a object with ", others, " known lingering references,", others,
                    " stale pointers will result!");
      }
    }
    T* object = Raw();
    ptr_ = Storage{};
    if constexpr (RefFreesOnDeleteC<T>::value) delete object;
  }

 private:
  static Storage Make(T* object) {
    if constexpr (kChecked) {
      return object ? std::shared_ptr<T>(object, NoOpDeleter{}) : std::shared_ptr<T>();
    } else {
      return object;
    }
  }
  static Storage Adopt(std::shared_ptr<T> shared) {
    if constexpr (kChecked)
      return shared;
    else
      return shared.get();
  }
  T* Raw() const {
    if constexpr (kChecked)
      return ptr_.get();
    else
      return ptr_;
  }
  template <class U>
  static U* Convert(T* object) {
    if constexpr (std::is_convertible_v<T*, U*>)
      return object;
    else
      return dynamic_cast<U*>(object);
  }
  static std::string MethodName(std::string_view operation) {
    return TemplateMethodName<T>("RefC", operation);
  }
  static void Report(std::string_view operation, const char* message) {
    if constexpr (kChecked) ReportError(MethodName(operation).c_str(), message);
  }
  T* Checked(std::string_view operation, const char* message) const {
    T* object = Raw();
    if (object == nullptr) Report(operation, message);
    return object;
  }

  Storage ptr_{};
  bool owned_ = false;
};

template <class T>
class ObjectRefC : public CheckableC {
 public:
  explicit ObjectRefC(T* object = nullptr) : object(object) {}

  T* Get() const { return Checked("Get"); }
  T* GetPtr() const { return Checked("GetPtr"); }

  uint32_t GetUniqueId() const {
    if (object == nullptr) {
      ReportError(MethodName("GetUniqueId").c_str(),
                  " attempting to dereference NULL value in ObjectReferenceC!");
      return 0;
    }
    return object->GetUniqueId();
  }

  // Runs the object's own release, then deletes it.
  void Release() {
    if (object == nullptr) {
      ReportError(MethodName("Release").c_str(),
                  " attempt to perform delete operation on already deleted object reference!");
      return;
    }
    object->Release();
    delete object;
    object = nullptr;
  }

  T* object;

 private:
  static std::string MethodName(std::string_view operation) {
    return TemplateMethodName<T>("ObjectRefC", operation);
  }
  T* Checked(std::string_view operation) const {
    if (object == nullptr && kChecked) {
      ReportError(MethodName(operation).c_str(),
                  " attempting to Get() NULL value in ObjectReferenceC!");
    }
    return object;
  }
};

template <class T>
struct TypeNameC<ObjectRefC<T>> {
  static std::string Get() { return "class " + TemplateName("ObjectRefC", {TypeName<T>()}); }
};
