// The one door to content files. Whatever needs a texture, a sequence or an animation list asks
// here by name and class: the instance already loaded under that path comes back with one more
// reference, or the file is loaded, and a missing native file is first made from its
// intermediate file. Live resources are kept by the hash of their root-relative path; the
// per-frame updated marks are cleared here, and resources still alive at the end are reported.
#pragma once

#include "engine/resourcebase.h"
#include "engine/system.h"
#include "foundation/functor.h"
#include "foundation/map.h"
#include "foundation/multithread.h"
#include "foundation/queue.h"
#include "foundation/vector.h"

class AutoString;
class ResourceBase;
class BlockAllocator;

class ResourceSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(ResourceSystem, "System")

 public:
  // One asynchronous load: the requester's name (not copied; null once cancelled), the class
  // and the callback that receives the resource (not owned: the requester deletes it).
  struct sLoadRequest {
    const char* name;
    const TypeInfo* type;
    FunctorIntermediate<ResourceBase*, void>* callback;
  };

  static ResourceSystem* create();
  static ResourceSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // A second instance while one exists is fatal.
  ResourceSystem();

  // The resource of that name and class with one reference for the caller, or null. The name
  // is relative to the class's folder, without extension ("hero", "sprites/hero"); a null name
  // makes a new, unsaved resource under the first free "newfile" name. Names that would leave
  // the content tree (absolute, with a ".." segment) are refused. Any thread.
  ResourceBase* createResource(const char* name, const TypeInfo* type);
  template <class T>
  T* createResource(const char* name) {
    return static_cast<T*>(createResource(name, T::getStaticTypeInfo()));
  }
  // Takes the entry under the hash out of the map.
  void removeResource(unsigned int hash);
  // Takes the resource's entry out only while it is the resource filed under its hash.
  void removeResource(ResourceBase* resource);
  ResourceBase* findResource(unsigned int hash) const { return mResources.find(hash); }
  unsigned int getResourceNum() const { return mResources.size(); }
  // Traces the path of every resource with unsaved changes, in hash order ("Unsaved
  // resource.(path)"), so a program that ends without asking loses nothing unsaid; how many.
  unsigned int traceUnsaved();
  // Calls visit(resource) for each registered resource in the registry's order, ascending by
  // the hash of its path, under the system's lock. A resource whose last reference has gone
  // (released outside the lock, its destructor waiting to take it out) is passed over, so the
  // walk may visit fewer than getResourceNum(). visit may add references; a resource must not
  // leave the registry during the walk, so the releases wait until it is over.
  template <class Visit>
  void walkResources(Visit visit) {
    LockGuard<ResourceSystem> hold(*this);
    for (Map<ResourceBase>::Iterator it = mResources.begin(); it != mResources.end(); ++it) {
      ResourceBase* resource = *it;
      if (resource->getRef() > 0) visit(resource);
    }
  }

  // The first resource class whose getExtension() is exactly the text; null for null or none.
  const TypeInfo* getTypeInfoByExtension(const char* extension) const;
  // Every registered resource class, ResourceBase included, in registry order.
  const Vector<const TypeInfo>& getTypeList() const { return mTypes; }

  // Clears the updated mark of every resource (the update phase; main thread).
  void update() override;
  // Destroyed after the render system.
  void setup() override;

  // The queue of asynchronous loads. Nothing starts the loading thread, so requests wait until
  // they are cancelled or the system is destroyed. A full queue is fatal ("Queue overflow.").
  void createResourceAsync(const char* name, const TypeInfo* type,
                           FunctorIntermediate<ResourceBase*, void>* callback);
  // Cancels every queued request with an equal name and the same class.
  void cancel(const char* name, const TypeInfo* type);
  void cancelAll();
  // The first queued request, or null; the caller hands it to executeRequest.
  sLoadRequest* pop();
  // The loading thread's step: loads a request that was not cancelled, calls its callback
  // with the result (possibly null) and gives the request block back.
  void executeRequest(sLoadRequest* request);
  unsigned int getRequestNum() const { return mRequests.size(); }

  static constexpr unsigned int kRequestNum = 256;
  static constexpr unsigned int kResourceReserve = 1024;
  static constexpr unsigned int kLoadThreadStack = 4096;
  static constexpr unsigned int kLoadThreadSleep = 10;
  // Classes whose files are kept for the lookup of loaded resources; others take the full steps.
  static constexpr unsigned int kClassFilesNum = 32;

 private:
  class LoadThread : public Thread {
   public:
    explicit LoadThread(ResourceSystem* system);
    ~LoadThread() override;

   protected:
    int execute() override;

   private:
    ResourceSystem* mpSystem;
  };

  ~ResourceSystem() override;

  // What a class's instances say of their files, kept from the first instance so a lookup of
  // a loaded resource needs no instance: the extension (empty for none) and the tree.
  struct sClassFiles {
    const TypeInfo* type;
    bool intermediate;
    char extension[16];
  };

  // The steps of createResource, all under the lock.
  // The live resource filed under the name's path, when the class's files are known already:
  // true with resource set to it (one more reference) or to null for another class. False
  // when the full steps must decide (nothing filed, a dying resource, an unknown class).
  bool findLoaded(const char* name, const TypeInfo* type, ResourceBase*& resource);
  void noteClassFiles(const ResourceBase* resource);
  ResourceBase* createNewResource(const TypeInfo* type);
  ResourceBase* createResourceInternal(const char* name, const TypeInfo* type);
  ResourceBase* loadIntermediate(ResourceBase* resource, const char* name);
  ResourceBase* loadNative(ResourceBase* resource, const char* name);
  bool loadText(ResourceBase* resource, const char* path);
  bool loadBinary(ResourceBase* resource, const char* path);
  bool convertFromIntermediate(ResourceBase* resource, const char* path);

  // When a live resource is filed under the key: releases the given fresh instance and sets
  // resource to the one found with one more reference (null when it is of another class), and
  // gives true. Otherwise false, and resource is left as it is.
  bool takeLoaded(unsigned int key, ResourceBase*& resource);
  // Names the resource with its root-relative path, which its own load keeps, reads it through
  // a binary or text stream and, on success, files it in the map under that path's hash.
  // A file that asks for itself while it loads (directly or through the files it names) is
  // refused, as is a nesting deeper than kLoadingNum files.
  bool loadAndFile(ResourceBase* resource, AutoString const& relative, const char* fullPath,
                   bool binary);

  Vector<const TypeInfo> mTypes;
  sClassFiles mClassFiles[kClassFilesNum];
  unsigned int mClassFilesNum;
  // The path hashes of the loads in progress, outermost first. Loads run under the system's
  // lock, so they nest on one thread only.
  static const unsigned int kLoadingNum = 32;
  unsigned int mLoading[kLoadingNum];
  unsigned int mLoadingNum;
  Map<ResourceBase> mResources;
  LoadThread* mpLoadThread;
  Queue<sLoadRequest> mRequests;
  BlockAllocator* mpRequestAllocator;

  static ResourceSystem* mpInstance;
};
