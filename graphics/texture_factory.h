#pragma once
// Static textures made from image files: PNG and every other format the image decoder reads, as
// 8-bit RGBA, and 8-bit PCX images (names containing ".pcx") as one channel holding each pixel's
// red palette component. Main thread only: textures are made through the process-wide device.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "graphics/pixel_buffer.h"

class DX10StaticTextureC : public DX10PixelBufferC {
 public:
  DX10StaticTextureC();

  void Release() override;
  std::string GetDescription() const override;

  // True when a texture and its shader view were made. A texture that failed stays a valid
  // object without GPU data.
  bool LoadFromFile(const std::string& fileName);
  bool LoadFromMemory(const std::vector<std::uint8_t>& bytes, const std::string& fileName);
  bool CreatePcxTexture(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
  void CreateShaderResourceView();
};
VP_CLASS_NAME(DX10StaticTextureC)

// Both return a reference that does not own the new texture (whoever registers it owns it); a
// texture that failed to load is returned all the same. Null only when no object could be made.
struct TextureFactoryC {
  static RefC<PixelBufferC> LoadFromFile(const std::string& fileName);
  static RefC<PixelBufferC> LoadFromMemory(const std::string& fileName,
                                           const std::vector<std::uint8_t>& bytes);
};
