/*
 * Counts references down atomically, so of several concurrent releases only the one that saw 1
 * calls end().
 */
#include "foundation/referenceobject.h"

#include "foundation/debug.h"

void ReferenceObject::release() {
  int before = mRefCount.decrement();
  if (before == 0) dev_assert("Reference counter underflow.", __FILE__, __LINE__);
  if (before == 1) end();
}

void ReferenceObject::end() { delete this; }
