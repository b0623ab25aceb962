// Shared references never free by themselves; ownership, deletion and casts report exactly, and
// a wrong-type cast never hands back the source.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "foundation/checkable.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::CheckedOnly;
using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {
// Counts ShapeBaseC destructor runs; the ownership table resets it before each row and expects
// exactly 1 or 0 afterwards, which tells whether a sequence freed the object.
int gShapesDestroyed = 0;
}

// The CheckableC base supplies the checkValue word that the lifetime test reads, and the
// destructor bumps the shared counter for every derived shape too.
class ShapeBaseC : public CheckableC {
 public:
  ~ShapeBaseC() override { ++gShapesDestroyed; }
  int value = 0;
};
class CircleShapeC : public ShapeBaseC {};
class LineShapeC : public ShapeBaseC {};
struct PlainRecordC {
  int value = 42;
};
// Each call appends a decimal digit to the caller's log, 1 for Release and 2 for destruction, so a
// log of 12 shows Release ran before the delete; the fixed id 77 lets a wrapper's forwarding be
// checked.
class WrappedBufferC {
 public:
  explicit WrappedBufferC(int* log) : log_(log) {}
  ~WrappedBufferC() { *log_ = *log_ * 10 + 2; }
  void Release() { *log_ = *log_ * 10 + 1; }
  uint32_t GetUniqueId() const { return 77; }

 private:
  int* log_;
};
template <class A, class B>
class PairGraphC {};
namespace nav {
class PathC {
 public:
  class Itr {};
};
}  // namespace nav

// These registrations supply the spelling used in reports; nav::PathC::Itr is registered as "class
// GroundPathC::Itr", so the expected strings follow the registered text rather than the C++ name.
VP_CLASS_NAME(ShapeBaseC)
VP_CLASS_NAME(CircleShapeC)
VP_CLASS_NAME(LineShapeC)
VP_STRUCT_NAME(PlainRecordC)
VP_CLASS_NAME(WrappedBufferC)
VP_TYPE_NAME(nav::PathC::Itr, "class GroundPathC::Itr")
template <class A, class B>
struct TypeNameC<PairGraphC<A, B>> {
  // For PairGraphC<ShapeBaseC, LineShapeC> this yields "class GraphC<class ShapeBaseC,class
  // LineShapeC>", which TemplateMethodName then wraps as "RefC<... >::operator ->".
  static std::string Get() {
    return "class " + TemplateName("GraphC", {TypeName<A>(), TypeName<B>()});
  }
};

namespace {

// Printed when the last holder of an owned object goes away without deleting it; the object itself
// is not freed.
const std::string kLeak = "WARNING: abandoning piece of owned memory, leak will result\n";

TEST(TypeName, MethodNamesInTheLogsSpelling) {
  struct Row {
    std::string actual, expected;
  } rows[] = {
      {TemplateMethodName<ShapeBaseC>("RefC", "Get"), "RefC<class ShapeBaseC>::Get"},
      {TemplateMethodName<PlainRecordC>("RefC", "operator ->"),
       "RefC<struct PlainRecordC>::operator ->"},
      {TemplateMethodName<unsigned int>("RefC", "operator *"), "RefC<unsigned int>::operator *"},
      {TemplateMethodName<nav::PathC::Itr>("RefC", "Delete"),
       "RefC<class GroundPathC::Itr>::Delete"},
      {TemplateMethodName<PairGraphC<ShapeBaseC, LineShapeC>>("RefC", "operator ->"),
       "RefC<class GraphC<class ShapeBaseC,class LineShapeC> >::operator ->"},
      {TemplateMethodName<ObjectRefC<WrappedBufferC>>("ObjectCacheC", "FreeObject"),
       "ObjectCacheC<class ObjectRefC<class WrappedBufferC> >::FreeObject"},
      {TemplateMethodName<ShapeBaseC, std::string>("DatabaseC", "AddHandleToLookup"),
       "DatabaseC<class ShapeBaseC,class std::basic_string<char,struct std::char_traits<char>,"
       "class std::allocator<char> > >::AddHandleToLookup"},
  };
  // Builds without checking produce an empty method name, so every row then expects "".
  for (const Row& row : rows) EXPECT_EQ(row.actual, kChecked ? row.expected : "");
}

TEST(Checkable, CheckWordThroughLifetime) {
  // Raw storage with placement new keeps the bytes readable after the explicit destructor call, so
  // the check word left behind can be inspected.
  alignas(CircleShapeC) unsigned char storage[sizeof(CircleShapeC)];
  auto* shape = new (storage) CircleShapeC;
  EXPECT_EQ(shape->checkValue, kCheckLive);
  shape->checkValue = 99;
  CircleShapeC copy(*shape);  // the copy takes the source's word, whatever it holds
  EXPECT_EQ(copy.checkValue, 99u);
  // The offset is taken while the object is alive, because the member cannot be named once
  // destroyed; memcpy reads the word back afterwards.
  const size_t offset = reinterpret_cast<unsigned char*>(&shape->checkValue) - storage;
  shape->~CircleShapeC();
  uint32_t word;
  std::memcpy(&word, storage + offset, sizeof word);
  EXPECT_EQ(word, kCheckDead);
}

// Ownership and deletion: what each sequence prints and whether the object survives.
TEST(RefOwnership, Table) {
  using Action = std::function<void(ShapeBaseC*)>;
  const std::string method = "RefC<class ShapeBaseC>::Delete";
  const std::string lingering = vptest::TwoLine(
      "WARING:", method,
      " deleting a object with 2 known lingering references,2 stale pointers will result!");
  struct Row {
    const char* name;
    Action action;
    std::string output;
    bool destroyed;
  } rows[] = {
      {"three unowned holders go", [](ShapeBaseC* s) { RefC<ShapeBaseC> a(s), b(a), c(b); }, "",
       false},
      {"three owned holders go: one leak report, at the last",
       [](ShapeBaseC* s) {
         // The second argument marks the reference as owned; the copies b and c leave first, and
         // only when a, the last holder, goes does the single leak report appear.
         RefC<ShapeBaseC> a(s, true);
         { RefC<ShapeBaseC> b(a), c(a); }
         // Use counts are kept only in checked builds, so an unchecked build always reads 0.
         EXPECT_EQ(a.UseCount(), kChecked ? 1 : 0);
       },
       CheckedOnly(kLeak), false},
      {"delete with two other holders",
       [](ShapeBaseC* s) {
         RefC<ShapeBaseC> a(s), b(a), c(a);
         // Delete destroys the object and clears only b; a and c still hold the freed address, and
         // the report counts those 2 holders.
         b.Delete();
         EXPECT_TRUE(b.IsNull());
         EXPECT_EQ(a.GetPtr(), s);  // the others keep the dangling pointer
         EXPECT_EQ(a.UseCount(), kChecked ? 2 : 0);
       },
       CheckedOnly(lingering), true},
      {"delete the only holder", [](ShapeBaseC* s) { RefC<ShapeBaseC>(s).Delete(); }, "", true},
      {"delete one of two separately made references",
       [](ShapeBaseC* s) {
         // References made separately from the raw pointer share no count, so deleting through a
         // finds no lingering holders and prints nothing.
         RefC<ShapeBaseC> a(s), b(s);
         a.Delete();
       },
       "", true},
      {"owned survivor of a delete reports the leak",
       [](ShapeBaseC* s) {
         // a.Delete reports 1 lingering holder, then b, the surviving owned holder, prints the
         // leak report as it goes out of scope.
         RefC<ShapeBaseC> a(s, true), b(a);
         a.Delete();
       },
       CheckedOnly(
           lingering.substr(0, lingering.find('\n') + 1) +
           " deleting a object with 1 known lingering references,1 stale pointers will result!\n" +
           kLeak),
       true},
      {"assigning over the last owned holder is silent",
       [](ShapeBaseC* s) {
         RefC<ShapeBaseC> a(s, true);
         // Assigning null drops the pointer but keeps the owned flag, prints nothing and frees
         // nothing.
         a = nullptr;
         EXPECT_TRUE(a.IsNull());
         EXPECT_TRUE(a.IsOwned());
       },
       "", false},
      {"delete of an empty reference", [](ShapeBaseC*) { RefC<ShapeBaseC>().Delete(); },
       CheckedOnly("WARNING:" + method + "\n attempting to delete NULL reference\n"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh object; rows that do not destroy it free it at the end so the counter
    // stays exact for the next row.
    auto* shape = new ShapeBaseC;
    gShapesDestroyed = 0;
    StdoutCapture out;
    row.action(shape);
    EXPECT_EQ(out.Text(), row.output);
    EXPECT_EQ(gShapesDestroyed, row.destroyed ? 1 : 0);
    if (!row.destroyed) delete shape;
  }
}

TEST(RefAccess, EmptyReferenceReportsEachCall) {
  RefC<ShapeBaseC> empty;
  const std::string m = "RefC<class ShapeBaseC>::";
  struct Row {
    std::function<ShapeBaseC*()> call;
    std::string report;
  } rows[] = {
      {[&] { return empty.Get(); },
       ErrorText(m + "Get", " attempting to Get() NULL value in ReferenceC!")},
      {[&] { return empty.GetPtr(); },
       ErrorText(m + "GetPtr", " attempting to Get() NULL pointer in ReferenceC!")},
      {[&] { return empty.operator->(); },
       ErrorText(m + "operator ->", " attempting to dereference NULL value in ObjectReferenceC!")},
  };
  for (const Row& row : rows) {
    StdoutCapture out;
    EXPECT_EQ(row.call(), nullptr);
    // Each call is made twice to show that the report repeats on every call rather than only once.
    EXPECT_EQ(row.call(), nullptr);
    EXPECT_EQ(out.Text(), CheckedOnly(row.report + row.report));
  }
  StdoutCapture out;
  RefC<PlainRecordC> record;
  // Dereferencing an empty reference returns a placeholder whose value is the default 42.
  EXPECT_EQ((*record).value, 42);  // a placeholder, not a null dereference
  EXPECT_EQ(out.Text(),
            CheckedOnly(ErrorText("RefC<struct PlainRecordC>::operator *",
                                  " attempting to dereference NULL value in ReferenceC!")));
}

TEST(RefCast, CheckedInBothBuilds) {
  CircleShapeC circle;
  RefC<ShapeBaseC> source(&circle, true);
  const std::string m = "RefC<class ShapeBaseC>::";
  {
    StdoutCapture out;
    // A cast to an unrelated type gives an empty result and takes no share of the count, which
    // stays at 1.
    RefC<LineShapeC> wrong = source.Cast<LineShapeC>();
    EXPECT_TRUE(wrong.IsNull());
    EXPECT_EQ(source.UseCount(), kChecked ? 1 : 0);
    EXPECT_EQ(out.Text(),
              CheckedOnly(ErrorText(m + "Cast", "attempting to cast to an unsafe type")));
  }
  {
    StdoutCapture out;
    RefC<CircleShapeC> right = source.Cast<CircleShapeC>();
    EXPECT_EQ(right.GetPtr(), &circle);
    EXPECT_TRUE(right.IsOwned());
    EXPECT_EQ(source.UseCount(), kChecked ? 2 : 0);
    // Each successful cast or conversion to a base joins the same count, so the count goes from 2
    // to 3.
    RefC<ShapeBaseC> up = right;  // conversion to a base shares the block too
    EXPECT_EQ(up.GetPtr(), &circle);
    EXPECT_EQ(source.UseCount(), kChecked ? 3 : 0);
    EXPECT_EQ(source.CastPtr<LineShapeC>(), nullptr);
    EXPECT_EQ(out.Text(),
              CheckedOnly(ErrorText(m + "CastPtr", " attempting to Cast() to an unsafe type")));
  }
  {
    StdoutCapture out;
    RefC<ShapeBaseC> empty;
    EXPECT_TRUE(empty.Cast<CircleShapeC>().IsNull());
    // On an empty source CastPtr reports twice, first the null value and then the unsafe type,
    // while Cast reports once.
    EXPECT_EQ(empty.CastPtr<CircleShapeC>(), nullptr);
    EXPECT_EQ(
        out.Text(),
        CheckedOnly(ErrorText(m + "Cast", " attempting to Cast() NULL value in ReferenceC!") +
                    ErrorText(m + "CastPtr", " attempting to Cast() NULL value in ReferenceC!") +
                    ErrorText(m + "CastPtr", " attempting to Cast() to an unsafe type")));
  }
  StdoutCapture out;
  // The other references are already out of scope and circle lives on the stack, so nothing is
  // deleted here.
  source = nullptr;  // silent, and the owned survivor is gone without a leak report
  EXPECT_EQ(out.Text(), "");
}

TEST(ObjectRef, ReleaseOnceThenReports) {
  int log = 0;
  ObjectRefC<WrappedBufferC> wrapper(new WrappedBufferC(&log));
  EXPECT_EQ(wrapper.checkValue, kCheckLive);
  EXPECT_EQ(wrapper.GetUniqueId(), 77u);
  StdoutCapture out;
  // Release calls the wrapped object's own Release and then deletes it, leaving object null; later
  // calls find null and report.
  wrapper.Release();
  EXPECT_EQ(log, 12);  // its own release first, then the delete
  EXPECT_EQ(wrapper.object, nullptr);
  wrapper.Release();
  // Once released, the id reads 0 instead of the forwarded 77.
  EXPECT_EQ(wrapper.GetUniqueId(), 0u);
  EXPECT_EQ(wrapper.Get(), nullptr);
  const std::string m = "ObjectRefC<class WrappedBufferC>::";
  // The release build keeps the Release and GetUniqueId reports, without the method name.
  EXPECT_EQ(out.Text(),
            ErrorText(m + "Release",
                      " attempt to perform delete operation on already deleted object reference!") +
                ErrorText(m + "GetUniqueId",
                          " attempting to dereference NULL value in ObjectReferenceC!") +
                CheckedOnly(
                    ErrorText(m + "Get", " attempting to Get() NULL value in ObjectReferenceC!")));
}

}  // namespace
