#pragma once
// Reports of the template classes name their instance the way the engine's logs always have
// ("RefC<class AreaC>::Get", "ObjectCacheC<class ObjectRefC<class PixelBufferC> >::FreeObject").
// Compilers spell types differently, so every type that appears in such a name registers its
// spelling here once, next to its declaration:
//
//   VP_CLASS_NAME(AreaC)                       -> "class AreaC"
//   VP_STRUCT_NAME(ID3D10Device)               -> "struct ID3D10Device"
//   VP_TYPE_NAME(GroundPathC::Itr, "class GroundPathC::Itr")
//
// Class templates specialise TypeNameC partially and build their text with TemplateName.
// An unregistered type is a compile error rather than a wrong name in a log.

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/config.h"

template <class>
inline constexpr bool kTypeNameMissing = false;

template <class T>
struct TypeNameC {
  static_assert(kTypeNameMissing<T>, "register the type's report name with VP_CLASS_NAME");
  static std::string Get() { return {}; }
};

#define VP_TYPE_NAME(Type, text)              \
  template <>                                 \
  struct TypeNameC<Type> {                    \
    static std::string Get() { return text; } \
  };
#define VP_CLASS_NAME(Type) VP_TYPE_NAME(Type, "class " #Type)
#define VP_STRUCT_NAME(Type) VP_TYPE_NAME(Type, "struct " #Type)

template <class T>
std::string TypeName() {
  return TypeNameC<T>::Get();
}

// "Name<a,b>", with a blank between two closing angle brackets.
inline std::string TemplateName(std::string_view name, std::initializer_list<std::string> args) {
  std::string text(name);
  text += '<';
  bool first = true;
  for (const std::string& arg : args) {
    if (!first) text += ',';
    text += arg;
    first = false;
  }
  if (text.back() == '>') text += ' ';
  text += '>';
  return text;
}

// The method name of a report raised by a member of a class template instance; empty in the
// release build, like VP_METHOD. Only built on the reporting path.
template <class... Args>
std::string TemplateMethodName(std::string_view name, std::string_view operation) {
  if constexpr (!kChecked) {
    return {};
  } else {
    std::string text = TemplateName(name, {TypeName<Args>()...});
    text += "::";
    text += operation;
    return text;
  }
}

VP_TYPE_NAME(int, "int")
VP_TYPE_NAME(unsigned int, "unsigned int")
VP_TYPE_NAME(long, "long")
VP_TYPE_NAME(unsigned long, "unsigned long")
VP_TYPE_NAME(float, "float")
VP_TYPE_NAME(double, "double")
VP_TYPE_NAME(bool, "bool")
VP_TYPE_NAME(char, "char")
VP_TYPE_NAME(
    std::string,
    "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >")
