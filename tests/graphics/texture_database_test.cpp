// The texture database hands textures to the main thread while loader threads read files. These
// tests pin what callers observe: a null handle until a file has arrived, one read per name
// however often it is asked for, one registration per name even for files that cannot be read,
// and the default texture once the database is full (in the checked build, which caps it). Files
// here cannot be decoded, so no GPU object is ever made and no device is needed.

#include "graphics/texture_database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/config.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_wait.h"

namespace {

// Waits until the loaders have handed over the file's bytes, or a request has already finished
// the file off (then it is no longer pending and will never be "loaded").
::testing::AssertionResult WaitLoaded(TextureDatabaseC& textures, const std::string& name) {
  return vptest::WaitUntil([&] { return textures.IsLoaded(name) || !textures.IsPending(name); },
                           "the loaders to hand over \"" + name + "\"");
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace

TEST(TextureDatabase, TwoRequestsStartOneLoad) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  TextureDatabaseC textures;
  // The first request only queues the file. A loader may finish it before the second request,
  // which then already answers the texture, so only the single load is certain.
  EXPECT_FALSE(textures.RequestTexture("missing.png").IsValid());
  textures.RequestTexture("missing.png");
  EXPECT_EQ(textures.NumLoadsStarted(), 1u);

  // The bytes arrive empty: the texture is registered without GPU data, and the pending entry
  // is gone.
  TextureHandleC first;
  ASSERT_TRUE(vptest::RequestUntilArrived(textures, "missing.png", first));
  EXPECT_FALSE(textures.IsPending("missing.png"));
  EXPECT_EQ(textures.NumPending(), 0u);
  EXPECT_EQ(Count(out.Text(), "ERROR: cannot open file: missing.png\n"), 1u);
  EXPECT_EQ(Count(out.Text(), "FAILED to load texture in : missing.png"), 1u);

  // Registered once: later requests are a lookup and touch no file.
  out.Clear();
  const TextureHandleC again = textures.RequestTexture("missing.png");
  EXPECT_EQ(again.index, first.index);
  EXPECT_EQ(textures.NumLoadsStarted(), 1u);
  EXPECT_EQ(out.Text(), "");
}

TEST(TextureDatabase, NamesAreComparedExactly) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  TextureDatabaseC textures;
  const TextureHandleC lower = textures.GetTexture("a.png");
  const TextureHandleC upper = textures.GetTexture("A.png");
  ASSERT_TRUE(lower.IsValid());
  ASSERT_TRUE(upper.IsValid());
  EXPECT_NE(lower.index, upper.index);
  EXPECT_EQ(textures.GetTexture("a.png").index, lower.index);
}

TEST(TextureDatabase, SynchronousLoadWinsOverAPendingOne) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  TextureDatabaseC textures;
  EXPECT_FALSE(textures.RequestTexture("b.png").IsValid());
  const TextureHandleC now = textures.GetTexture("b.png");
  ASSERT_TRUE(now.IsValid());
  ASSERT_TRUE(WaitLoaded(textures, "b.png"));
  EXPECT_EQ(textures.RequestTexture("b.png").index, now.index);
}

TEST(TextureDatabase, FullDatabaseGivesTheDefaultTexture) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  TextureDatabaseC textures;
  textures.Initialize("default.png");
  const TextureHandleC fallback = textures.GetDefaultTexture();
  ASSERT_TRUE(fallback.IsValid());
  for (std::uint32_t i = 1; i < kMaxTextures; ++i) {
    ASSERT_NE(textures.GetTexture("t" + std::to_string(i)).index, fallback.index) << i;
  }
  // The release build has no cap: there the 8193rd name gets a texture of its own.
  const auto expected = [&](const TextureHandleC& handle) {
    return kChecked ? handle.index == fallback.index : handle.index != fallback.index;
  };
  const TextureHandleC refused = textures.GetTexture("one too many");
  EXPECT_TRUE(refused.IsValid());
  EXPECT_TRUE(expected(refused));
  // The asynchronous path answers the same way once the file has arrived.
  textures.RequestTexture("late arrival");
  ASSERT_TRUE(WaitLoaded(textures, "late arrival"));
  EXPECT_TRUE(expected(textures.RequestTexture("late arrival")));
}

TEST(TextureDatabase, ReleaseJoinsLoadersAndEmptiesEverything) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  for (int i = 0; i < 20; ++i) std::ofstream("f" + std::to_string(i) + ".png") << "not an image";
  TextureDatabaseC textures;
  const TextureHandleC kept = textures.GetTexture("kept.png");
  for (int i = 0; i < 20; ++i) textures.RequestTexture("f" + std::to_string(i) + ".png");
  textures.Release();
  EXPECT_EQ(textures.NumPending(), 0u);
  EXPECT_FALSE(kept.IsValid());
  EXPECT_FALSE(textures.GetDefaultTexture().IsValid());
  // Usable again afterwards: requests start the loaders anew.
  TextureHandleC again;
  EXPECT_TRUE(vptest::RequestUntilArrived(textures, "f3.png", again));
}

TEST(TextureDatabase, EnsureMakesTheGlobalDatabaseOnce) {
  EXPECT_EQ(gTextureDatabase, nullptr);
  EnsureTextureDatabase();
  TextureDatabaseC* first = gTextureDatabase;
  ASSERT_NE(first, nullptr);
  EnsureTextureDatabase();
  EXPECT_EQ(gTextureDatabase, first);
  delete first;  // destroying it clears the global pointer
  EXPECT_EQ(gTextureDatabase, nullptr);
}
