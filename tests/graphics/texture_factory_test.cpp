// Textures made from image files on a real (headless) device: decoded images as RGBA8, 8-bit PCX
// images as one channel of red palette components, read back to prove the bytes on the GPU; and
// every failure leaves a registered texture without GPU data and the right console lines.

#include "graphics/texture_factory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "graphics/graphics_device.h"
#include "graphics/texture_database.h"
#include "tests/graphics/pcx_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_wait.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test runs on the device the base fixture provides. ReadBack is how a test compares what is
// on the GPU with the bytes it wrote into the file.
class TextureFactoryTest : public vptest::GraphicsDeviceTest {
 protected:
  // The texture's rows without padding, row 0 first, through its CPU copy.
  static Bytes ReadBack(PixelBufferC* buffer, int bytesPerPixel) {
    // ReadBack treats the buffer as a DX10PixelBufferC, as every texture made in these tests is.
    auto& pixels = *static_cast<DX10PixelBufferC*>(buffer);
    // The CPU copy is made only on the first read of a texture; later reads of the same texture
    // reuse it.
    if (!pixels.HasCpuBuffer()) pixels.CreateCpuBuffer();
    // The GPU contents are copied over before mapping, so the map shows what the texture holds
    // now.
    pixels.CopyToCpuBuffer();
    gpu::MappedTexture mapped;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(GetDx10Device()->Map(pixels.GetCpuBuffer(), &mapped), gpu::Result::kOk);
    const gpu::TextureDesc& desc = pixels.GetCpuBuffer()->Desc();
    const auto* bytes = static_cast<const std::uint8_t*>(mapped.data);
    Bytes rows;
    // A mapped row can be longer than its pixels, so only width times bytesPerPixel bytes are
    // taken from each row's start. For width 3 at 4 bytes that is 12 bytes, and the rest of
    // rowPitch is skipped.
    for (int y = 0; y < desc.height; ++y) {
      rows.insert(rows.end(), bytes + y * mapped.rowPitch,
                  bytes + y * mapped.rowPitch + desc.width * bytesPerPixel);
    }
    // The pointer into the mapped data is not used after this point; every row has already been
    // copied into rows.
    GetDx10Device()->Unmap(pixels.GetCpuBuffer());
    return rows;
  }
};

void WriteBytes(const std::string& name, const Bytes& bytes) {
  // Binary mode keeps the bytes exactly as given, with no newline translation.
  std::ofstream(name, std::ios::binary) << vptest::AsText(bytes);
}

}  // namespace

// Three by two pixels at four bytes each makes the 24 bytes. Non-opaque alphas such as 128 and 6
// must read back unchanged, so the texture holds the file's RGBA bytes as written.
TEST_F(TextureFactoryTest, ImageBecomesRgbaTexture) {
  vptest::TempWorkDir dir;
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255,
                      9,   8, 7, 6,   1, 2,   3, 4,   5, 6, 7,   8};
  WriteBytes("three by two.png", vptest::MakePng(3, 2, rgba));
  RefC<PixelBufferC> texture = TextureFactoryC::LoadFromFile("three by two.png");
  ASSERT_FALSE(texture.IsNull());
  EXPECT_EQ(texture->bufferKind, kStaticTexture);
  EXPECT_EQ(texture->pixelFormat, 1);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->name, "three by two.png");
  EXPECT_EQ(texture->GetDescription(), "static dx10 tex: three by two.png. dimensions: ");
  EXPECT_NE(static_cast<DX10PixelBufferC*>(texture.GetPtr())->GetShaderAccess(), nullptr);
  EXPECT_EQ(ReadBack(texture.GetPtr(), 4), rgba);
  texture->Release();
  texture.Delete();
}

// The same fixture file is written under two names, and both must decode the same way.
TEST_F(TextureFactoryTest, PcxBecomesRedChannelTexture) {
  vptest::TempWorkDir dir;
  WriteBytes("small.pcx", vptest::MakePcx(vptest::SmallPcx()));
  WriteBytes("small.pcx.bak", vptest::MakePcx(vptest::SmallPcx()));  // ".pcx" anywhere counts
  for (const char* name : {"small.pcx", "small.pcx.bak"}) {
    RefC<PixelBufferC> texture = TextureFactoryC::LoadFromFile(name);
    ASSERT_FALSE(texture.IsNull());
    EXPECT_EQ(texture->pixelFormat, 8) << name;
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    // Palette entry 5 is (200, 10, 10): one channel holding 200.
    EXPECT_EQ(ReadBack(texture.GetPtr(), 1), (Bytes{200, 200, 200, 90, 90, 7})) << name;
    texture->Release();
    texture.Delete();
  }
}

// Each input fails at a different step: a 24-bit PCX, a bad PCX marker, an empty file, a
// capitalised PCX name and a file that does not exist. Every case still hands back a texture
// object.
TEST_F(TextureFactoryTest, FailuresKeepATextureWithoutGpuData) {
  vptest::TempWorkDir dir;
  vptest::PcxFields rgb;
  rgb.xmax = 1;
  rgb.planes = 3;
  rgb.bytesPerLine = 2;
  rgb.data = {1, 2, 3, 4, 5, 6};
  rgb.withPalette = false;
  WriteBytes("rgb.pcx", vptest::MakePcx(rgb));
  vptest::PcxFields badMarker = vptest::SmallPcx();
  badMarker.manufacturer = 3;
  WriteBytes("bad.pcx", vptest::MakePcx(badMarker));
  WriteBytes("empty.png", {});
  WriteBytes("SHOUT.PCX", vptest::MakePcx(vptest::SmallPcx()));
  // The general loader's failures end with the device's text for kFail, indented four spaces.
  const std::string failedLoad = std::string("    ") + HresultToText(gpu::Result::kFail) + "\n";
  struct Row {
    const char* name;
    std::string console;
  };
  // "SHOUT.PCX" has no lowercase ".pcx" in its name, so it goes to the general image reader, which
  // refuses the PCX bytes. "none.png" stops at opening the file.
  const Row rows[] = {
      {"rgb.pcx",
       "ERROR: cannot (yet) load 24 bit pcx files\nERROR: could not load pcx file: rgb.pcx\n"},
      {"bad.pcx",
       "ERROR: loacing pcx file: bad.pcx\nBad Pcx Format\nFAILED to create pcx texture : " +
           std::string(HresultToText(gpu::Result::kInvalidArg)) +
           "\nERROR: could not load pcx file: bad.pcx\n"},
      {"empty.png",
       "WARNING: file empty.png was empty\nFAILED to load texture in : empty.png" + failedLoad},
      {"SHOUT.PCX", "FAILED to load texture in : SHOUT.PCX" + failedLoad},
      {"none.png", "ERROR: cannot open file: none.png\nERROR\n"},
  };
  for (const Row& row : rows) {
    // The capture is made per row, so each row's console output is compared on its own.
    vptest::StdoutCapture out;
    RefC<PixelBufferC> texture = TextureFactoryC::LoadFromFile(row.name);
    ASSERT_FALSE(texture.IsNull());
    // A null GPU texture is what "without GPU data" means here.
    EXPECT_EQ(static_cast<DX10PixelBufferC*>(texture.GetPtr())->GetTexture(), nullptr) << row.name;
    EXPECT_EQ(texture->pixelFormat, 0) << row.name;
    EXPECT_EQ(out.Text(), row.console);
    texture.Delete();
  }
}

TEST_F(TextureFactoryTest, RequestedTextureArrivesWithItsPixels) {
  vptest::TempWorkDir dir;
  // 4 by 4 pixels at 4 bytes each gives 64 bytes, all 77.
  const Bytes rgba(4 * 4 * 4, 77);
  WriteBytes("grey.png", vptest::MakePng(4, 4, rgba));
  TextureDatabaseC textures;
  TextureHandleC handle;
  // This polls the database until the loader threads have delivered the file and it has been
  // turned into a texture.
  ASSERT_TRUE(vptest::RequestUntilArrived(textures, "grey.png", handle));
  EXPECT_EQ(handle->object->width, 4);
  // handle->object is the pixel buffer itself, so the same read-back proves that the asynchronous
  // path uploads the same bytes.
  EXPECT_EQ(ReadBack(handle->object, 4), rgba);
}
