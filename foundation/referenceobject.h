// Base of every shared object that dies with its last user: string buffers, render objects,
// textures, resources. The count is atomic, so holders may live on several threads.
//
// The reflective interface lives one layer up: a shared class that is also reflective
// (render objects, resources) derives from ObjectBase and ReferenceObject both.
#pragma once

#include "foundation/multithread.h"

class ReferenceObject {
 public:
  ReferenceObject() : mRefCount(1) {}
  virtual ~ReferenceObject() {}

  void addRef() { mRefCount.increment(); }
  // The last release calls end(); a release of an object whose count is already 0 is the
  // fatal "Reference counter underflow.".
  void release();
  int getRef() const { return mRefCount.get(); }

  // Called when the last reference is released; by default deletes the object.
  virtual void end();

 private:
  ReferenceObject(const ReferenceObject&) = delete;
  ReferenceObject& operator=(const ReferenceObject&) = delete;

  Atomic mRefCount;
};
