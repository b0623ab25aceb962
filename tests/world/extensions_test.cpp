// Area and actor extensions: registries keep the first registration, prototypes are never
// shared between areas or actors, and a second host is refused.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/report_text.h"
#include "tests/support/test_support.h"
#include "tests/world/stub_actor_ext.h"
#include "world/extensions.h"

using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

// Stub actor type whose script registration appends its type name to a shared list, so a test can
// see which types registered and in what order.
class TestActorExtC : public vptest::StubActorExtC {
 public:
  explicit TestActorExtC(std::string name = "WalkerCpp") : StubActorExtC(std::move(name)) {}
  // The clone keeps the type name, so cloning a FlyerExtC gives a TestActorExtC that still reports
  // FlyerCpp.
  RefC<ActorExtC> Clone() override { return RefC<ActorExtC>(new TestActorExtC(typeName_), true); }
  void RegisterScriptMethods(ScriptVmC*) override { registered.push_back(typeName_); }
  // One list shared by all instances and tests, so a test clears it before it registers and reads.
  static inline std::vector<std::string> registered;
};

// Gives the registry a second, distinct type name next to WalkerCpp.
class FlyerExtC : public TestActorExtC {
 public:
  FlyerExtC() : TestActorExtC("FlyerCpp") {}
};

class TestAreaExtC : public AreaExtC {
 public:
  TestAreaExtC() : AreaExtC("TestWorldC") {}
  void Update(float) override {}
  RefC<AreaExtC> Clone() override { return RefC<AreaExtC>(new TestAreaExtC(), true); }
  void AddActorTypes() override {
    AddExtType<TestActorExtC>();
    AddExtType<FlyerExtC>();
    // This third call repeats WalkerCpp; the first test expects it to be reported and dropped,
    // which leaves two types.
    AddExtType<TestActorExtC>();
  }
  void InitializeParticles(ParticleSpaceC*) override {}
  void InitializeNavigation(NavSpaceC*) override {}
};

// Host link that only reports a fixed id; that id appears in the error text when a second host is
// refused.
struct AreaIdC : AreaLinkC {
  explicit AreaIdC(uint32_t id) : id(id) {}
  uint32_t GetUniqueId() const override { return id; }
  uint32_t id;
};

// Actors by (unique id, index) with a name; an actor leaves by being erased.
struct ActorTableC : ActorDirectoryC {
  // An actor is live only while its slot exists and still holds the same unique id, so a slot
  // reused by another id makes the old handle dead.
  bool IsLiveActor(const HostIdC& actor) const override {
    auto found = names.find(actor.index);
    return found != names.end() && found->second.first == actor.uniqueId;
  }
  std::string GetActorName(const HostIdC& actor) const override {
    // at() throws std::out_of_range when the index has no entry.
    return names.at(actor.index).second;
  }
  std::map<uint32_t, std::pair<uint32_t, std::string>> names;
};

TEST(AreaExtTest, DuplicateActorTypeKeepsTheFirstAndReportsOnce) {
  TestAreaExtC area;
  StdoutCapture capture;
  area.AddActorTypes();
  EXPECT_EQ(capture.Text(), "ERROR: already added area ext type: WalkerCpp\n");
  ASSERT_EQ(area.GetActorTypes().size(), 2u);
  TestActorExtC::registered.clear();
  area.RegisterActorScriptClasses(nullptr);
  // The expected order is FlyerCpp before WalkerCpp, which is not the order in which the types
  // were added.
  EXPECT_EQ(TestActorExtC::registered, (std::vector<std::string>{"FlyerCpp", "WalkerCpp"}));
  area.Release();
}

TEST(AreaExtTest, ClonesOwnSeparatePrototypes) {
  TestAreaExtC prototype;
  RefC<AreaExtC> first = prototype.Clone();
  RefC<AreaExtC> second = prototype.Clone();
  StdoutCapture capture;
  first->AddActorTypes();
  second->AddActorTypes();
  // Adding types to the clones leaves the prototype's own registry empty.
  EXPECT_TRUE(prototype.GetActorTypes().empty());
  RefC<ActorExtC> a = first->GetActorExtensionType("WalkerCpp");
  RefC<ActorExtC> b = second->GetActorExtensionType("WalkerCpp");
  ASSERT_FALSE(a.IsNull());
  // Each clone made its own WalkerCpp prototype, so the two pointers differ.
  EXPECT_NE(a.GetPtr(), b.GetPtr());
  // The look-up hands out the prototype itself; only cloning makes an actor its own.
  EXPECT_EQ(first->GetActorExtensionType("WalkerCpp").GetPtr(), a.GetPtr());
  RefC<ActorExtC> own = a->Clone();
  EXPECT_NE(own.GetPtr(), a.GetPtr());
  EXPECT_EQ(own->GetTypeName(), "WalkerCpp");
  own.Delete();
  // Handles into the first clone's registry are reset before that clone is released and deleted.
  a = RefC<ActorExtC>();
  first->Release();
  first.Delete();
  // The second clone still answers after the first is gone, so the two do not share prototypes.
  EXPECT_EQ(second->GetActorExtensionType("FlyerCpp")->GetTypeName(), "FlyerCpp");
  b = RefC<ActorExtC>();
  second->Release();
  second.Delete();
}

TEST(AreaExtTest, UnknownActorTypeIsReportedAsNull) {
  TestAreaExtC area;
  StdoutCapture capture;
  EXPECT_TRUE(area.GetActorExtensionType("NobodyCpp").IsNull());
  EXPECT_EQ(capture.Text(),
            "ERROR: cannot find type: NobodyCpp in AreaExtC::GetActorExtensionType\n");
}

TEST(AreaExtTest, SecondHostIsRefusedAndReleaseDropsTheHost) {
  TestAreaExtC area;
  AreaIdC first(11), second(12);
  area.SetHost(RefC<AreaLinkC>(&first));
  StdoutCapture capture;
  area.SetHost(RefC<AreaLinkC>(&second));
  // The error names the id of the host already set (11), not the refused one (12).
  EXPECT_EQ(capture.Text(),
            ErrorText("AreaExtC::SetHost", " cannot call sethost on area extension: 11"));
  EXPECT_EQ(area.GetHost(), &first);
  area.Release();
  EXPECT_EQ(area.GetHost(), nullptr);
}

TEST(ActorExtTest, HostIsKeptWhileItsActorLives) {
  ActorTableC actors;
  actors.names[2] = {50, "hero"};
  TestActorExtC extension;
  // The host id reads as {unique id 50, index 2}, which matches slot 2, so the host is valid.
  extension.SetHost(ActorHostC({50, 2}, &actors));
  EXPECT_TRUE(extension.GetHost().IsValid());
  StdoutCapture capture;
  // Refused because the current host is still live; the message names that actor, hero, through
  // GetActorName.
  extension.SetHost(ActorHostC({51, 3}, &actors));
  EXPECT_EQ(capture.Text(),
            ErrorText("ActorExtC::SetHost", " cannot call sethost on actor extension: hero"));
  EXPECT_EQ(extension.GetHost().actor.uniqueId, 50u);
  // Once the actor is gone its slot no longer names it, so a new host is accepted.
  actors.names[2] = {77, "other"};
  // Slot 2 now holds id 77, so the host with id 50 no longer passes IsLiveActor.
  EXPECT_FALSE(extension.GetHost().IsValid());
  capture.Clear();
  extension.SetHost(ActorHostC({77, 2}, &actors));
  EXPECT_EQ(capture.Text(), "");
  extension.Release();
  EXPECT_FALSE(extension.GetHost().IsValid());
}

}  // namespace
