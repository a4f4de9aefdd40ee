#include "engine/resourcebase.h"

#include <initializer_list>
#include <new>

#include "engine/resourcesystem.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/property.h"
#include "object/stream.h"
#include "object/upcalls.h"
#include "object/xmlreader.h"

AllocatorBase* ResourceBase::mpAllocator = nullptr;

ResourceBase::ResourceBase()
    : mAttribute(0), mFlags(0), mSystemLoad(false), mPath(), mHash(0), mEditGeneration(0) {}

ResourceBase::~ResourceBase() {
  // Only the resource's own entry: another instance may be filed under the same path.
  if (mPath) {
    if (ResourceSystem* system = ResourceSystem::getInstance()) system->removeResource(this);
  }
}

void ResourceBase::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions readOnly = {true, 0, ~0u, 1, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorParameter,
                        new ReferenceProperty<AutoString>("Path", &mPath, 0), readOnly);
}

bool ResourceBase::load(Stream&) { return false; }

bool ResourceBase::save(Stream&) { return false; }

bool ResourceBase::convert(Stream&) { return false; }

const char* ResourceBase::getExtension() const { return nullptr; }

const TypeInfo* ResourceBase::getIntermediateType() const { return nullptr; }

const TypeInfo* ResourceBase::getExtraIntermediateType(unsigned int) const { return nullptr; }

const TypeInfo* ResourceBase::getNativeType() const { return nullptr; }

const char* ResourceBase::getFilter() const { return nullptr; }

void ResourceBase::setPath(AutoString const& path) {
  if (mSystemLoad) return;
  DEV_CHECK(!mPath, "Path is already set.");
  mPath = path;
  mHash = Utils::hash(mPath.c_str());
}

void ResourceBase::setSystemPath(AutoString const& path) {
  setPath(path);
  mSystemLoad = true;
}

void ResourceBase::release() {
  ResourceSystem* system = ResourceSystem::getInstance();
  if (system == nullptr) {
    ReferenceObject::release();
    return;
  }
  // The lock is re-entrant: the destructor's removal takes it again on this thread.
  LockGuard<ResourceSystem> hold(*system);
  ReferenceObject::release();
}

void ResourceBase::setAllocator(AllocatorBase* allocator) {
  DEV_CHECK(mpAllocator == nullptr, "Allocator already set.");
  mpAllocator = allocator;
}

void* ResourceBase::allocate(unsigned int size) {
  if (mpAllocator == nullptr) return ::operator new(size);
  // The allocator traces an exhausted heap and gives null, on which nothing can be built.
  void* block = mpAllocator->allocate(static_cast<int>(size), kAllocationAlignment);
  DEV_CHECK(block, "Not enough memory.");
  return block;
}

void ResourceBase::deallocate(void* pointer) {
  if (mpAllocator != nullptr) {
    mpAllocator->deallocate(pointer);
  } else if (pointer != nullptr) {
    ::operator delete(pointer);
  }
}

void* ResourceBase::operator new(std::size_t size) {
  return allocate(static_cast<unsigned int>(size));
}

void ResourceBase::operator delete(void* pointer) { deallocate(pointer); }

bool ResourceBase::isReadableSize(Stream& stream) {
  const unsigned int length = stream.getLength();
  if (length > kMaxFileSize) {
    DEV_TRACE("Resource %s refused: larger than %u bytes.\n", stream.getFullPath().c_str(),
              kMaxFileSize);
    FailReason::note("larger than %u bytes", kMaxFileSize);
    return false;
  }
  // What a file's strings and objects take from their heaps stays below the length of its
  // text; the heaps must hold that beside what is loaded already, and keep a reserve.
  for (AllocatorBase* heap : {AutoString::getAllocator(), ResourceBase::getAllocator()}) {
    if (heap == nullptr) continue;
    const unsigned int used = heap->getUsedSize();
    const unsigned int room = heap->getHeapSize() > used ? heap->getHeapSize() - used : 0;
    if (room >= kHeapReserve && length <= room - kHeapReserve) continue;
    DEV_TRACE("Resource %s refused: no room for it in the %s heap.\n", stream.getFullPath().c_str(),
              heap->getName());
    FailReason::note("no room for it in the %s heap", heap->getName());
    return false;
  }
  return true;
}

bool ResourceBase::hasRootTag(XmlReader& reader, const char* name, Stream& stream) {
  if (reader.openTag(name)) {
    reader.closeTag();
    return true;
  }
  // An empty file, or the file of another class, is no file of this one.
  DEV_TRACE("Resource %s refused: no %s in it.\n", stream.getFullPath().c_str(), name);
  if (stream.getLength() == 0) {
    FailReason::note("the file is empty");
  } else {
    FailReason::note("no %s in it", name);
  }
  return false;
}
