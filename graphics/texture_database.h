#pragma once
// The process-wide registry of textures made from image files, keyed by the file name exactly as
// the caller writes it. GetTexture loads a missing texture at once; RequestTexture never waits:
// the first request for a name queues the file for a loader thread, which only reads its bytes,
// and a later request on the main thread turns the bytes into a texture. Until then the request
// answers the null handle. Every name is loaded once, including names whose file cannot be read
// (they become a texture without GPU data, and stay so).
//
// Threads: every member runs on the main thread except the loader threads' body, which touches
// nothing but its own pending entry, under the database's mutex. The loaders are a small fixed
// pool fed by a queue, so a burst of requests never starts a thread per file; they are joined
// when the database is released.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "foundation/database.h"
#include "foundation/handle.h"
#include "foundation/ref.h"
#include "graphics/pixel_buffer.h"

using TextureHandleC = HandleC<ObjectRefC<PixelBufferC>>;

inline constexpr std::uint32_t kMaxTextures = 8192;
inline constexpr int kTextureLoaderThreads = 4;
inline constexpr const char* kDefaultTextureFile = "Scripts/Temp_Resources/DefaultTex.png";

struct PendingTextureC {
  bool loaded = false;
  std::vector<std::uint8_t> bytes;
};

class TextureDatabaseC : public DatabaseC<ObjectRefC<PixelBufferC>, std::string> {
 public:
  TextureDatabaseC();
  // Releases everything, then clears the global pointer when it names this database.
  ~TextureDatabaseC();

  // The default texture is loaded from the file; it answers wherever no texture can be made.
  void Initialize(const std::string& fileName);
  TextureHandleC GetTexture(const std::string& fileName);
  TextureHandleC RequestTexture(const std::string& fileName);
  // Joins the loaders, releases every texture (the default one too) and empties the lookup.
  void Release();

  TextureHandleC GetDefaultTexture() const { return defaultTexture_; }

  // The steps of a request, each under the mutex.
  bool IsPending(const std::string& fileName);
  bool IsLoaded(const std::string& fileName);
  void StartLoad(const std::string& fileName);
  void SetLoaded(const std::string& fileName, std::vector<std::uint8_t>& bytes);
  void TakeLoadedBytes(const std::string& fileName, std::vector<std::uint8_t>& bytes);
  void FinishLoad(const std::string& fileName);
  TextureHandleC AddTexture(const std::string& fileName, const RefC<PixelBufferC>& texture);

  // Files queued or being read and not yet finished off by a request.
  std::size_t NumPending();
  // Files the loaders were ever given; a name is never given twice.
  std::uint64_t NumLoadsStarted();
  // Joins the loader threads; queued files are dropped. Requests start them again.
  void StopLoaders();

 private:
  void LoaderMain();

  TextureHandleC defaultTexture_;
  boost::mutex mutex_;
  boost::condition_variable wake_;
  std::map<std::string, PendingTextureC> pending_;
  std::deque<std::string> queue_;
  std::vector<boost::thread> loaders_;
  bool stopping_ = false;
  std::uint64_t loadsStarted_ = 0;
};

// The loader threads' body for one file: read it whole, hand the bytes over. A file that cannot
// be read hands over no bytes (the reader has said why).
void LoadTextureFileThread(const std::string& fileName, TextureDatabaseC& database);

// The one database of the process: null until EnsureTextureDatabase, then kept until the process
// ends (its loader threads are joined at exit).
extern TextureDatabaseC* gTextureDatabase;
void EnsureTextureDatabase();
