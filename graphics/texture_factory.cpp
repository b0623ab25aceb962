#include "graphics/texture_factory.h"

#include <new>

#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "graphics/pcx_image.h"
#include "graphics/texture_files.h"
#include "platform/fx/image.h"

namespace {

// Formats of static textures: decoded images and one-channel PCX images.
constexpr int kRgba8FormatCode = 1;
constexpr int kR8FormatCode = 8;

// An immutable texture that shaders read, with its pixels; no device gives kInvalidCall.
gpu::Result CreateImmutableTexture(int width, int height, gpu::Format format, const void* pixels,
                                   int rowPitch, gpu::Texture** out) {
  gpu::Device* device = GetDx10Device();
  if (device == nullptr) return gpu::Result::kInvalidCall;
  gpu::TextureDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.usage = gpu::Usage::kImmutable;
  desc.bindFlags = gpu::kBindShaderResource;
  gpu::ImageData data;
  data.pixels = pixels;
  data.rowPitch = rowPitch;
  return device->CreateTexture2D(desc, pixels != nullptr ? &data : nullptr, out);
}

}  // namespace

DX10StaticTextureC::DX10StaticTextureC() : DX10PixelBufferC(kStaticTexture, GetNewUniqueId(0)) {}

void DX10StaticTextureC::Release() { DX10PixelBufferC::Release(); }

std::string DX10StaticTextureC::GetDescription() const {
  return "static dx10 tex: " + name + ". dimensions: ";
}

bool DX10StaticTextureC::LoadFromFile(const std::string& fileName) {
  name = fileName;
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(bytes, fileName) != kReadFileOk) {
    gErrorStream << "ERROR" << LineEnd;
    return false;
  }
  return LoadFromMemory(bytes, fileName);
}

bool DX10StaticTextureC::LoadFromMemory(const std::vector<std::uint8_t>& bytes,
                                        const std::string& fileName) {
  // Named whether or not it loads: a texture without GPU data is reported by its file when drawn.
  name = fileName;
  if (fileName.find(".pcx") != std::string::npos) {
    if (!CreatePcxTexture(fileName, bytes)) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: could not load pcx file: " << fileName << LineEnd;
      return false;
    }
  } else {
    fx::DecodedImage image;
    gpu::Result result = gpu::Result::kFail;
    if (fx::DecodeImageRgba8(bytes.data(), bytes.size(), &image)) {
      result = CreateImmutableTexture(image.width, image.height, gpu::Format::kRGBA8UNorm,
                                      image.pixels.data(), image.width * 4, &texture_);
    }
    if (gpu::Failed(result)) {
      // Whole lines under the stream lock: loader threads report while this runs.
      StreamLockC lock(StreamMutex());
      gErrorStream << "FAILED to load texture in : " << fileName << "    " << HresultToText(result)
                   << LineEnd;
      return false;
    }
    width = texture_->Desc().width;
    height = texture_->Desc().height;
    pixelFormat = kRgba8FormatCode;
  }
  CreateShaderResourceView();
  return true;
}

bool DX10StaticTextureC::CreatePcxTexture(const std::string& fileName,
                                          const std::vector<std::uint8_t>& bytes) {
  PcxImageC image;
  const int result = LoadPcx(bytes, image);
  if (result != kPcxSuccess) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: loacing pcx file: " << fileName << LineEnd << PcxErrorText(result)
                 << LineEnd;
  }
  std::vector<std::uint8_t> red;
  const std::uint64_t bits = image.planes * image.bitsPerPixel;
  // After a full load bitsPerPixel already counts every plane; a failed load still counts one.
  const std::uint64_t imageBits = result == kPcxSuccess ? image.bitsPerPixel : bits;
  if (imageBits == 24) {
    gErrorStream << "ERROR: cannot (yet) load 24 bit pcx files" << LineEnd;
    return false;
  }
  if (imageBits == 8) red = PcxRedChannel(image);
  gpu::Result created = gpu::Result::kInvalidArg;
  // Sizes the texture cannot have fail the creation, as does an image without a red channel (not
  // one 8-bit plane, or no pixels at all because the load failed before decoding). Rows a short
  // file lacks are there as palette index 0: the reader zero-fills every row before decoding.
  if (image.width > 0 && image.height > 0 && image.width <= 65535 && image.height <= 65535 &&
      !red.empty()) {
    created = CreateImmutableTexture(static_cast<int>(image.width), static_cast<int>(image.height),
                                     gpu::Format::kR8UNorm, red.data(),
                                     static_cast<int>(image.width), &texture_);
  }
  if (gpu::Failed(created)) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "FAILED to create pcx texture : " << HresultToText(created) << LineEnd;
    return false;
  }
  name = fileName;
  height = static_cast<int>(image.height);
  width = static_cast<int>(image.width);
  pixelFormat = kR8FormatCode;
  return true;
}

void DX10StaticTextureC::CreateShaderResourceView() { CreateShaderView(); }

namespace {

template <class Load>
RefC<PixelBufferC> MakeStaticTexture(const char* method, const std::string& fileName, Load load) {
  DX10StaticTextureC* texture = new (std::nothrow) DX10StaticTextureC();
  if (texture == nullptr) {
    ReportError(VP_METHOD(method), " could not allocate memory for DX10StaticTextureC in ", method,
                "() with file: ", fileName);
    return RefC<PixelBufferC>();
  }
  load(*texture);
  return RefC<PixelBufferC>(static_cast<PixelBufferC*>(texture));
}

}  // namespace

RefC<PixelBufferC> TextureFactoryC::LoadFromFile(const std::string& fileName) {
  return MakeStaticTexture("TextureFactoryC::LoadFromFile", fileName,
                           [&](DX10StaticTextureC& texture) { texture.LoadFromFile(fileName); });
}

RefC<PixelBufferC> TextureFactoryC::LoadFromMemory(const std::string& fileName,
                                                   const std::vector<std::uint8_t>& bytes) {
  return MakeStaticTexture(
      "TextureFactoryC::LoadFromMemory", fileName,
      [&](DX10StaticTextureC& texture) { texture.LoadFromMemory(bytes, fileName); });
}
