#include "engine/resourcesystem.h"

#include <cstdio>
#include <cstring>

#include "engine/application.h"
#include "engine/rendersystem.h"
#include "engine/resourcebase.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "foundation/utils.h"
#include "object/stream.h"

namespace {

const char kIntermediateFolder[] = "intermediate/";
const char kNativeFolder[] = "native/";

// The two paths of one file: root-relative (the resource's path, whose hash is its key) and
// full (what is opened). Both are made from the same folder, name and extension.
struct sResourcePaths {
  AutoString relative;
  AutoString full;
  u32 key;
};

sResourcePaths makePaths(const ResourceBase* resource, const char* name, bool intermediate) {
  Application* application = Application::getInstance();
  DEV_CHECK(application != nullptr, "Application is not instanced.");
  AutoString file(name);
  if (const char* extension = resource->getExtension()) {
    file += '.';
    file += extension;
  }
  sResourcePaths paths;
  paths.relative = AutoString(intermediate ? kIntermediateFolder : kNativeFolder) + file;
  paths.full =
      AutoString(intermediate ? application->getIntermediatePath() : application->getNativePath()) +
      file;
  paths.key = Utils::hash(paths.relative.c_str());
  return paths;
}

// A name from a file or typed by a user names a file inside its content folder: not absolute,
// and no ".." segment that climbs out of it.
bool staysInContentTree(const char* name) {
  if (name[0] == '/') return false;
  const char* segment = name;
  for (;;) {
    const char* slash = std::strchr(segment, '/');
    std::size_t length =
        slash != nullptr ? static_cast<std::size_t>(slash - segment) : std::strlen(segment);
    if (length == 2 && segment[0] == '.' && segment[1] == '.') return false;
    if (slash == nullptr) return true;
    segment = slash + 1;
  }
}

// Registered, a resource class, and one that can be instantiated.
bool isResourceClass(const TypeInfo* type) {
  return type != nullptr && type->isDerivedFrom(ResourceBase::getStaticTypeInfo()) &&
         !(type->getAttribute() & TypeInfo::eAttributeAbstract);
}

// A new instance with its one reference; an abstract class is never asked for one.
ResourceBase* newResource(const TypeInfo* type) {
  if (!isResourceClass(type)) return nullptr;
  ObjectBase* object = type->newInstance();
  return object != nullptr ? static_cast<ResourceBase*>(object) : nullptr;
}

}  // namespace

ResourceSystem* ResourceSystem::mpInstance = nullptr;

QUORVEL_SINGLETON_CREATE(ResourceSystem)
QUORVEL_SINGLETON_DESTROY_FINDABLE(ResourceSystem)

ResourceSystem::ResourceSystem()
    : mTypes(0),
      mClassFilesNum(0),
      mLoadingNum(0),
      mpLoadThread(nullptr),
      mpRequestAllocator(nullptr) {
  QUORVEL_SINGLETON_CLAIM(ResourceSystem);

  const TypeInfo* base = ResourceBase::getStaticTypeInfo();
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    const TypeInfo* type = TypeInfo::getTypeInfo(i);
    if (type->isDerivedFrom(base)) mTypes.addLast(type);
  }
  mResources.reserve(kResourceReserve);
  mpLoadThread = new LoadThread(this);
  mRequests.reserve(kRequestNum);
  // Sized from the request itself: three pointers on this platform.
  mpRequestAllocator = new BlockAllocator(sizeof(sLoadRequest), kRequestNum, "LoadQueue",
                                          AllocatorBase::getGlobalAllocator(), true);
  setProcessEnable(false, true, false);
  DEV_TRACE("ResourceSystem : start.\n");
}

ResourceSystem::~ResourceSystem() {
  while (!mRequests.empty()) mpRequestAllocator->deallocate(mRequests.pop());
  delete mpRequestAllocator;
  mpRequestAllocator = nullptr;
  // Reported, not repaired: the resources stay alive, and leave no entry behind when freed.
  for (Map<ResourceBase>::Iterator it = mResources.begin(); it != mResources.end(); ++it) {
    DEV_TRACE("Resource leak.(%s)\n", (*it)->getPath().c_str());
  }
  DEV_TRACE("ResourceSystem : end.\n");
  delete mpLoadThread;
  mpLoadThread = nullptr;
  if (mpInstance == this) mpInstance = nullptr;
}

void ResourceSystem::setup() {
  // Destroyed after the render system; without one the dependency counts as met.
  addDestroyDependency(RenderSystem::getInstance());
}

unsigned int ResourceSystem::traceUnsaved() {
  unsigned int count = 0;
  walkResources([&count](ResourceBase* resource) {
    if (!resource->isModified()) return;
    DEV_TRACE("Unsaved resource.(%s)\n", resource->getPath().c_str());
    ++count;
  });
  return count;
}

void ResourceSystem::update() {
  for (Map<ResourceBase>::Iterator it = mResources.begin(); it != mResources.end(); ++it) {
    (*it)->clearUpdate();
  }
}

ResourceBase* ResourceSystem::createResource(const char* name, const TypeInfo* type) {
  if (!isResourceClass(type)) {
    DEV_TRACE("Resource class %s refused.\n", type != nullptr ? type->getName() : "(null)");
    return nullptr;
  }
  if (name != nullptr && !staysInContentTree(name)) {
    DEV_TRACE("Resource %s refused: outside the content folders.\n", name);
    FailReason::note("outside the content folders");
    return nullptr;
  }
  // Held for the whole creation, reading and conversion included; releasing an intermediate
  // inside takes it again on this thread.
  LockGuard<ResourceSystem> hold(*this);
  if (name == nullptr) return createNewResource(type);
  ResourceBase* resource = nullptr;
  if (findLoaded(name, type, resource)) return resource;
  return createResourceInternal(name, type);
}

bool ResourceSystem::findLoaded(const char* name, const TypeInfo* type, ResourceBase*& resource) {
  const sClassFiles* files = nullptr;
  for (unsigned int i = 0; i < mClassFilesNum && files == nullptr; ++i) {
    if (mClassFiles[i].type == type) files = &mClassFiles[i];
  }
  if (files == nullptr) return false;

  // The relative path as makePaths spells it; a longer one takes the full steps.
  char path[512];
  const char* folder = files->intermediate ? kIntermediateFolder : kNativeFolder;
  const std::size_t folderLength = std::strlen(folder);
  const std::size_t nameLength = std::strlen(name);
  const std::size_t extensionLength = std::strlen(files->extension);
  if (folderLength + nameLength + 1 + extensionLength >= sizeof(path)) return false;
  char* at = path;
  std::memcpy(at, folder, folderLength);
  at += folderLength;
  std::memcpy(at, name, nameLength);
  at += nameLength;
  if (files->extension[0] != '\0') {
    *at++ = '.';
    std::memcpy(at, files->extension, extensionLength);
    at += extensionLength;
  }
  *at = '\0';
  const u32 key = Utils::hash(path);
  if (key == 0) return false;

  ResourceBase* found = mResources.find(key);
  // A dying resource is taken out of the map by the full steps.
  if (found == nullptr || found->getRef() == 0) return false;
  // Two classes with one folder and extension: never hand out one as the other.
  if (!found->getTypeInfo()->isDerivedFrom(type)) {
    resource = nullptr;
    return true;
  }
  found->addRef();
  resource = found;
  return true;
}

void ResourceSystem::noteClassFiles(const ResourceBase* resource) {
  const TypeInfo* type = resource->getTypeInfo();
  for (unsigned int i = 0; i < mClassFilesNum; ++i) {
    if (mClassFiles[i].type == type) return;
  }
  const char* extension = resource->getExtension();
  if (extension == nullptr) extension = "";
  if (mClassFilesNum == kClassFilesNum || std::strlen(extension) >= sizeof(sClassFiles::extension))
    return;
  sClassFiles& files = mClassFiles[mClassFilesNum++];
  files.type = type;
  files.intermediate = (resource->getAttribute() & ResourceBase::eAttributeIntermediate) != 0;
  std::strcpy(files.extension, extension);
}

ResourceBase* ResourceSystem::createNewResource(const TypeInfo* type) {
  ResourceBase* resource = newResource(type);
  if (resource == nullptr) return nullptr;
  bool intermediate = (resource->getAttribute() & ResourceBase::eAttributeIntermediate) != 0;
  for (int n = -1;; ++n) {
    char name[32];
    if (n < 0) {
      std::snprintf(name, sizeof(name), "newfile");
    } else {
      std::snprintf(name, sizeof(name), "newfile%d", n);
    }
    sResourcePaths paths = makePaths(resource, name, intermediate);
    if (paths.key == 0 || Utils::isFileExist(paths.full.c_str()) || mResources.find(paths.key))
      continue;
    resource->setPath(paths.relative);
    mResources.add(resource, resource->getHash());
    return resource;
  }
}

ResourceBase* ResourceSystem::createResourceInternal(const char* name, const TypeInfo* type) {
  ResourceBase* resource = newResource(type);
  if (resource == nullptr) return nullptr;
  noteClassFiles(resource);
  if (resource->getAttribute() & ResourceBase::eAttributeIntermediate)
    return loadIntermediate(resource, name);
  return loadNative(resource, name);
}

bool ResourceSystem::takeLoaded(unsigned int key, ResourceBase*& resource) {
  ResourceBase* found = mResources.find(key);
  if (found == nullptr) return false;
  // Its last reference went (released through its ReferenceObject base, outside the lock) and
  // its destructor waits for the lock: it is dying and must not be handed out again.
  if (found->getRef() == 0) {
    mResources.remove(key);
    return false;
  }
  const TypeInfo* type = resource->getTypeInfo();
  resource->release();
  // Two classes with one folder and extension: never hand out one as the other.
  if (!found->getTypeInfo()->isDerivedFrom(type)) {
    resource = nullptr;
    return true;
  }
  found->addRef();
  resource = found;
  return true;
}

ResourceBase* ResourceSystem::loadIntermediate(ResourceBase* resource, const char* name) {
  sResourcePaths paths = makePaths(resource, name, true);
  if (paths.key == 0) {
    // A path whose hash is the map's reserved key cannot be filed.
    DEV_TRACE("Resource %s loading fail.\n", paths.full.c_str());
    resource->release();
    return nullptr;
  }
  if (takeLoaded(paths.key, resource)) return resource;
  const bool binary = (resource->getAttribute() & ResourceBase::eAttributeBinary) != 0;
  if (!loadAndFile(resource, paths.relative, paths.full.c_str(), binary)) {
    DEV_TRACE("Resource %s loading fail.\n", paths.full.c_str());
    resource->release();
    return nullptr;
  }
  DEV_TRACE("Resource %s loading success.\n", paths.full.c_str());
  return resource;
}

ResourceBase* ResourceSystem::loadNative(ResourceBase* resource, const char* name) {
  sResourcePaths paths = makePaths(resource, name, false);
  if (paths.key == 0) {
    resource->release();
    return nullptr;
  }
  if (takeLoaded(paths.key, resource)) return resource;
  const TypeInfo* type = resource->getTypeInfo();
  if (loadAndFile(resource, paths.relative, paths.full.c_str(), true)) return resource;

  // Only the main intermediate class makes the native file.
  const TypeInfo* intermediateType = resource->getIntermediateType();
  // The first instance may hold what it read of a damaged file; a fresh one reads the new one.
  resource->release();
  ResourceBase* intermediate = newResource(intermediateType);
  if (intermediate == nullptr) return nullptr;
  // It may also be an intermediate that is loaded already.
  intermediate = loadIntermediate(intermediate, name);
  if (intermediate == nullptr) return nullptr;

  ResourceBase* result = nullptr;
  if (convertFromIntermediate(intermediate, paths.full.c_str())) {
    ResourceBase* converted = newResource(type);
    if (converted != nullptr) {
      if (loadAndFile(converted, paths.relative, paths.full.c_str(), true)) {
        result = converted;
      } else {
        converted->release();
      }
    }
  }
  // One loaded only for the conversion goes now; one an editor holds stays.
  intermediate->release();
  return result;
}

bool ResourceSystem::loadAndFile(ResourceBase* resource, AutoString const& relative,
                                 const char* fullPath, bool binary) {
  resource->setSystemPath(relative);
  const unsigned int key = resource->getHash();
  bool refused = mLoadingNum == kLoadingNum;
  for (unsigned int i = 0; i < mLoadingNum && !refused; ++i) refused = mLoading[i] == key;
  if (refused) {
    // A sequence naming itself in a key, or files naming each other, would load forever.
    DEV_TRACE("Resource %s refused: it is loading already or nests too deep.\n", fullPath);
    FailReason::note("it is loading already or nests too deep");
    resource->endSystemLoad();
    return false;
  }
  mLoading[mLoadingNum++] = key;
  const bool loaded = binary ? loadBinary(resource, fullPath) : loadText(resource, fullPath);
  --mLoadingNum;
  resource->endSystemLoad();
  if (loaded) mResources.add(resource, resource->getHash());
  return loaded;
}

bool ResourceSystem::loadText(ResourceBase* resource, const char* path) {
  TextFileStream stream(path, FileStream::eModeRead);
  if (stream.eof()) return false;
  return resource->load(stream);
}

bool ResourceSystem::loadBinary(ResourceBase* resource, const char* path) {
  BinaryFileStream stream(path, FileStream::eModeRead);
  if (stream.eof()) return false;
  return resource->load(stream);
}

bool ResourceSystem::convertFromIntermediate(ResourceBase* resource, const char* path) {
  // The stream writes beside the target and replaces it only when closed after a complete
  // write: a failed conversion leaves no empty native file and keeps an existing one whole.
  BinaryFileStream stream(path, FileStream::eModeWrite);
  if (stream.eof()) return false;
  if (!resource->convert(stream)) {
    stream.discard();
    return false;
  }
  return stream.close();
}

void ResourceSystem::removeResource(unsigned int hash) {
  LockGuard<ResourceSystem> hold(*this);
  mResources.remove(hash);
}

void ResourceSystem::removeResource(ResourceBase* resource) {
  LockGuard<ResourceSystem> hold(*this);
  if (mResources.find(resource->getHash()) == resource) mResources.remove(resource->getHash());
}

const TypeInfo* ResourceSystem::getTypeInfoByExtension(const char* extension) const {
  if (extension == nullptr) return nullptr;
  for (unsigned int i = 0; i < mTypes.size(); ++i) {
    const TypeInfo* type = mTypes[i];
    // A temporary instance answers; abstract classes have none and are passed over.
    ResourceBase* resource = newResource(type);
    if (resource == nullptr) continue;
    const char* own = resource->getExtension();
    bool match = own != nullptr && std::strcmp(own, extension) == 0;
    resource->release();
    if (match) return type;
  }
  return nullptr;
}

void ResourceSystem::createResourceAsync(const char* name, const TypeInfo* type,
                                         FunctorIntermediate<ResourceBase*, void>* callback) {
  LockGuard<ResourceSystem> hold(*this);
  void* block = mpRequestAllocator->allocate(sizeof(sLoadRequest), alignof(sLoadRequest));
  if (block == nullptr) dev_assert("Queue overflow.", __FILE__, __LINE__);
  sLoadRequest* request = static_cast<sLoadRequest*>(block);
  request->name = name;
  request->type = type;
  request->callback = callback;
  mRequests.push(request);
}

void ResourceSystem::cancel(const char* name, const TypeInfo* type) {
  LockGuard<ResourceSystem> hold(*this);
  for (LinkIterator<sLoadRequest> it = mRequests.begin(); it != mRequests.end(); ++it) {
    sLoadRequest* request = *it;
    if (request->name != nullptr && name != nullptr && std::strcmp(request->name, name) == 0 &&
        request->type == type) {
      request->name = nullptr;
    }
  }
}

void ResourceSystem::cancelAll() {
  LockGuard<ResourceSystem> hold(*this);
  for (LinkIterator<sLoadRequest> it = mRequests.begin(); it != mRequests.end(); ++it) {
    (*it)->name = nullptr;
  }
}

ResourceSystem::sLoadRequest* ResourceSystem::pop() {
  LockGuard<ResourceSystem> hold(*this);
  return mRequests.empty() ? nullptr : mRequests.pop();
}

void ResourceSystem::executeRequest(sLoadRequest* request) {
  if (request->name != nullptr) {
    ResourceBase* resource = createResource(request->name, request->type);
    if (request->callback != nullptr) (*request->callback)(resource);
  }
  mpRequestAllocator->deallocate(request);
}

ResourceSystem::LoadThread::LoadThread(ResourceSystem* system)
    : Thread(kLoadThreadStack), mpSystem(system) {
  setPriority(ePriorityHigher);
}

ResourceSystem::LoadThread::~LoadThread() {
  terminate();
  waitForTermination();
}

int ResourceSystem::LoadThread::execute() {
  while (!checkTerminateRequest()) {
    if (sLoadRequest* request = mpSystem->pop()) mpSystem->executeRequest(request);
    Thread::sleep(kLoadThreadSleep);
  }
  return 0;
}
