// Callbacks bound to one object and one of its member functions. Widgets call their owners
// back through them and trigger descriptors fire members through them; the receiver stores the
// FunctorIntermediate of the signature, owns it and deletes it. Every functor lives in one block
// of the "Functor" pool.
#pragma once

#include <cstddef>

#include "foundation/allocator.h"

class FunctorBase {
 public:
  virtual ~FunctorBase() {}
  // A new functor equal to this one.
  virtual FunctorBase* duplicate() const = 0;

  // Functors come only from the pool; an exhausted pool is fatal.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  static constexpr unsigned int kBlockSize = 32;
  static constexpr unsigned int kBlockCount = 4096;

  // The "Functor" pool: thread-safe, child of the global allocator, made before main and
  // destroyed at exit (its leak check reports functors still alive).
  static BlockAllocator mAllocator;
};

// The call interface of one signature; A = void means no argument.
template <typename A, typename R>
class FunctorIntermediate : public FunctorBase {
 public:
  FunctorIntermediate* duplicate() const override = 0;
  virtual R operator()(A argument) = 0;
};

template <typename R>
class FunctorIntermediate<void, R> : public FunctorBase {
 public:
  FunctorIntermediate* duplicate() const override = 0;
  virtual R operator()() = 0;
};

// The binding of a class C. The object is not owned; it must outlive every call.
template <class C, typename A, typename R>
class Functor : public FunctorIntermediate<A, R> {
 public:
  typedef R (C::*Member)(A);

  Functor(C* object, Member member) : mpObject(object), mMember(member) {
    static_assert(sizeof(Functor) <= FunctorBase::kBlockSize, "A functor fits in one block");
  }

  R operator()(A argument) override { return (mpObject->*mMember)(argument); }
  Functor* duplicate() const override { return new Functor(mpObject, mMember); }

 private:
  C* mpObject;
  Member mMember;
};

template <class C, typename R>
class Functor<C, void, R> : public FunctorIntermediate<void, R> {
 public:
  typedef R (C::*Member)();

  Functor(C* object, Member member) : mpObject(object), mMember(member) {
    static_assert(sizeof(Functor) <= FunctorBase::kBlockSize, "A functor fits in one block");
  }

  R operator()() override { return (mpObject->*mMember)(); }
  Functor* duplicate() const override { return new Functor(mpObject, mMember); }

 private:
  C* mpObject;
  Member mMember;
};
