/*
 * Textures enter the registry by two paths: GetTexture reads and builds at once, while
 * RequestTexture moves each name through a pending entry. StartLoad queues that entry, a loader
 * thread fills it through SetLoaded, and a later request empties, builds and erases it before
 * AddTexture registers the result. The pending map, queue, thread list and stop flag are shared
 * with the loaders and touched only under mutex_, with wake_ signalling work or a stop.
 */
#include "graphics/texture_database.h"

#include <cstdlib>

#include "graphics/texture_factory.h"
#include "graphics/texture_files.h"

TextureDatabaseC* gTextureDatabase = nullptr;

namespace {

using LockC = boost::unique_lock<boost::mutex>;

void StopGlobalLoaders() {
  if (gTextureDatabase != nullptr) gTextureDatabase->StopLoaders();
}

}  // namespace

void EnsureTextureDatabase() {
  if (gTextureDatabase != nullptr) return;
  // Lives until the process ends, as the textures it hands out may be used until then; only its
  // threads must not outlive main.
  gTextureDatabase = new TextureDatabaseC();
  // The static registers the exit hook once even when the database is deleted and made again; the
  // hook skips a null pointer.
  static const bool registered = (std::atexit(StopGlobalLoaders), true);
  (void)registered;
}

TextureDatabaseC::TextureDatabaseC() : DatabaseC("TextureDatabase", kMaxTextures) {}

TextureDatabaseC::~TextureDatabaseC() {
  Release();
  if (gTextureDatabase == this) gTextureDatabase = nullptr;
}

void TextureDatabaseC::Initialize(const std::string& fileName) {
  // Before this runs, fallbacks answer whatever defaultTexture_ already holds.
  defaultTexture_ = GetTexture(fileName);
}

TextureHandleC TextureDatabaseC::GetTexture(const std::string& fileName) {
  TextureHandleC handle = GetHandleFromLookup(fileName);
  if (handle.IsValid()) return handle;
  // Only a failed allocation gives a null reference; a file that fails to load still becomes an
  // object handed to AddTexture.
  return AddTexture(fileName, TextureFactoryC::LoadFromFile(fileName));
}

TextureHandleC TextureDatabaseC::RequestTexture(const std::string& fileName) {
  TextureHandleC handle = GetHandleFromLookup(fileName);
  if (handle.IsValid()) return handle;
  // With no entry, the file is queued and the request answers null; an entry still being read also
  // answers null; a loaded entry is built here. A name whose queued read a stop dropped has no
  // entry again, so it is queued anew.
  if (!IsPending(fileName)) {
    StartLoad(fileName);
    return TextureHandleC();
  }
  if (!IsLoaded(fileName)) return TextureHandleC();
  std::vector<std::uint8_t> bytes;
  TakeLoadedBytes(fileName, bytes);
  const RefC<PixelBufferC> texture = TextureFactoryC::LoadFromMemory(fileName, bytes);
  FinishLoad(fileName);
  if (texture.IsNull()) return defaultTexture_;
  return AddTexture(fileName, texture);
}

bool TextureDatabaseC::IsPending(const std::string& fileName) {
  LockC lock(mutex_);
  return pending_.count(fileName) != 0;
}

bool TextureDatabaseC::IsLoaded(const std::string& fileName) {
  LockC lock(mutex_);
  auto entry = pending_.find(fileName);
  return entry != pending_.end() && entry->second.loaded;
}

void TextureDatabaseC::StartLoad(const std::string& fileName) {
  LockC lock(mutex_);
  // A duplicate name is neither queued nor counted again.
  if (!pending_.emplace(fileName, PendingTextureC{}).second) return;
  queue_.push_back(fileName);
  ++loadsStarted_;
  // Loaders start with the first files that need them, on this thread.
  if (loaders_.size() < static_cast<std::size_t>(kTextureLoaderThreads)) {
    // One thread is added per started load until kTextureLoaderThreads exist; after that, loads
    // only wake a waiting thread.
    loaders_.emplace_back([this] { LoaderMain(); });
  }
  wake_.notify_one();
}

void TextureDatabaseC::SetLoaded(const std::string& fileName, std::vector<std::uint8_t>& bytes) {
  LockC lock(mutex_);
  auto entry = pending_.find(fileName);
  if (entry == pending_.end()) return;  // dropped by a release while the file was read
  entry->second.loaded = true;
  entry->second.bytes.swap(bytes);
}

void TextureDatabaseC::TakeLoadedBytes(const std::string& fileName,
                                       std::vector<std::uint8_t>& bytes) {
  LockC lock(mutex_);
  auto entry = pending_.find(fileName);
  if (entry == pending_.end()) return;
  bytes.swap(entry->second.bytes);
  // The swap leaves the caller's old contents in the entry; clearing them keeps the entry small
  // until FinishLoad erases it.
  entry->second.bytes.clear();
}

void TextureDatabaseC::FinishLoad(const std::string& fileName) {
  LockC lock(mutex_);
  pending_.erase(fileName);
}

TextureHandleC TextureDatabaseC::AddTexture(const std::string& fileName,
                                            const RefC<PixelBufferC>& texture) {
  PixelBufferC* object = texture.IsNull() ? nullptr : texture.GetPtr();
  if (object == nullptr) return defaultTexture_;
  TextureHandleC handle = cache.CreateObject(ObjectRefC<PixelBufferC>(object));
  if (!handle.IsValid()) {
    // Refused by a full or locked cache: nobody else holds the texture, so it goes now.
    object->Release();
    delete object;
    return defaultTexture_;
  }
  AddHandleToLookup(fileName, handle);
  return handle;
}

std::size_t TextureDatabaseC::NumPending() {
  LockC lock(mutex_);
  return pending_.size();
}

std::uint64_t TextureDatabaseC::NumLoadsStarted() {
  LockC lock(mutex_);
  return loadsStarted_;
}

void TextureDatabaseC::LoaderMain() {
  for (;;) {
    std::string fileName;
    {
      LockC lock(mutex_);
      while (queue_.empty() && !stopping_) wake_.wait(lock);
      // A stop wins over queued work; StopLoaders empties the queue itself.
      if (stopping_) return;
      fileName = std::move(queue_.front());
      queue_.pop_front();
    }
    LoadTextureFileThread(fileName, *this);
  }
}

void LoadTextureFileThread(const std::string& fileName, TextureDatabaseC& database) {
  std::vector<std::uint8_t> bytes;
  ReadWholeFile(bytes, fileName);  // on failure it has reported, and the bytes are empty
  database.SetLoaded(fileName, bytes);
}

void TextureDatabaseC::StopLoaders() {
  {
    LockC lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (boost::thread& loader : loaders_) loader.join();
  LockC lock(mutex_);
  loaders_.clear();
  // Reset after the join, so later requests can start fresh threads.
  stopping_ = false;
  // Files whose read never started are forgotten, so a later request starts them again.
  for (auto entry = pending_.begin(); entry != pending_.end();) {
    // A file being read when the stop came was marked loaded before its join returned, so only
    // names whose read never started are erased.
    entry = entry->second.loaded ? std::next(entry) : pending_.erase(entry);
  }
}

void TextureDatabaseC::Release() {
  StopLoaders();
  {
    LockC lock(mutex_);
    pending_.clear();
  }
  cache.ForEachLocked([](ObjectRefC<PixelBufferC>& texture) {
    if (texture.object != nullptr) texture.Release();
  });
  for (const auto& [name, handle] : GetLookup()) RemoveHandleFromLookup(name);
  defaultTexture_.Invalidate();
}
