#include "object/property.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/utils.h"
#include "object/numbertext.h"

AllocatorBase* PropertyBase::mpAllocator = nullptr;

PropertyBase::PropertyBase(unsigned int type, const char* name, unsigned int count)
    : mPacked((type & 0xFFu) | ((count & 0xFFFu) << 8)),
      mReferenceCode(0),
      mpName(name),
      mNameHash(Utils::hash(name)),
      mReferenceCount(0) {}

PropertyBase::~PropertyBase() {}

void PropertyBase::release() {
  if (--mReferenceCount == 0) delete this;
}

const char* PropertyBase::getTypeName() const { return "undefined"; }

void PropertyBase::writeUniqueAttributes(XmlWriter*) {}

void PropertyBase::readUniqueAttributes(XmlReader*) {}

unsigned int PropertyBase::getIndex() const { return mPacked >> 20; }

void PropertyBase::setIndex(unsigned int index) {
  const unsigned int count = getCount();
  if (count == 0) return;
  // ~0u is no index here: the current index is what this sets.
  if (index >= count) dev_assert("Invalid index.", __FILE__, __LINE__);
  mPacked = (mPacked & 0xFFFFFu) | (index << 20);
}

const char* PropertyBase::getString(char*, unsigned int) const { return nullptr; }

void PropertyBase::setString(const char*) {}

long long PropertyBase::getNumeric(unsigned int) const { return 0; }

void PropertyBase::setNumeric(long long, unsigned int) {}

void PropertyBase::setAllocator(AllocatorBase* allocator) {
  if (mpAllocator) dev_assert("Allocator already set.", __FILE__, __LINE__);
  mpAllocator = allocator;
}

void* PropertyBase::operator new(std::size_t size) {
  if (!mpAllocator) return ::operator new[](size);
  // An exhausted pool traces its underflow and gives null, on which nothing can be built.
  void* block = mpAllocator->allocate(static_cast<int>(size), alignof(std::max_align_t));
  DEV_CHECK(block, "Not enough memory.");
  return block;
}

void PropertyBase::operator delete(void* pointer) {
  if (mpAllocator) {
    mpAllocator->deallocate(pointer);
  } else if (pointer) {
    ::operator delete[](pointer);
  }
}

// ----------------------------------------------------------------------------------------------
// Text and numeric conversions, one overload per value type. Texts go into the caller's buffer
// of StringBufferSize bytes, bounded, and that size holds the longest text of every type.

namespace {

const unsigned int kBufferSize = PropertyBase::StringBufferSize;

const char* formatText(bool value, char*) { return value ? "true" : "false"; }

// The decimal text of "%d" and "%lld", formed without a format parse: editors ask for it every
// paint of every field.
template <typename T>
const char* formatDecimal(T value, char* buffer) {
  *std::to_chars(buffer, buffer + kBufferSize - 1, value).ptr = '\0';
  return buffer;
}

const char* formatInteger(int value, char* buffer) { return formatDecimal(value, buffer); }

const char* formatText(signed char value, char* buffer) { return formatInteger(value, buffer); }
const char* formatText(short value, char* buffer) { return formatInteger(value, buffer); }
const char* formatText(int value, char* buffer) { return formatInteger(value, buffer); }
const char* formatText(unsigned char value, char* buffer) { return formatInteger(value, buffer); }
const char* formatText(unsigned short value, char* buffer) { return formatInteger(value, buffer); }
// Through "%d": values from 2^31 up read as negative, and read back to the same bits.
const char* formatText(unsigned int value, char* buffer) {
  return formatInteger(static_cast<int>(value), buffer);
}

const char* formatText(long long value, char* buffer) { return formatDecimal(value, buffer); }
// Through "%lld", as the 64 bits read signed.
const char* formatText(unsigned long long value, char* buffer) {
  return formatText(static_cast<long long>(value), buffer);
}

// "%f", or the digits that give back the same bits.
const char* formatText(float value, char* buffer) {
  return NumberText::formatFloat(value, buffer, kBufferSize);
}
const char* formatText(double value, char* buffer) {
  return NumberText::formatDouble(value, buffer, kBufferSize);
}

const char* formatText(const sSize& value, char* buffer) {
  std::snprintf(buffer, kBufferSize, "(%d,%d)", static_cast<int>(value.width),
                static_cast<int>(value.height));
  return buffer;
}
const char* formatText(const sPoint& value, char* buffer) {
  std::snprintf(buffer, kBufferSize, "(%d,%d)", value.x, value.y);
  return buffer;
}
const char* formatText(const sRect& value, char* buffer) {
  std::snprintf(buffer, kBufferSize, "(%d,%d,%d,%d)", value.left, value.top, value.right,
                value.bottom);
  return buffer;
}
const char* formatText(const sColor& value, char* buffer) {
  std::snprintf(buffer, kBufferSize, "(%d,%d,%d,%d)", value.red, value.green, value.blue,
                value.alpha);
  return buffer;
}
const char* formatText(const sColorF& value, char* buffer) {
  char components[4][64];
  for (int i = 0; i < 4; ++i)
    NumberText::formatFloat(value[i], components[i], sizeof(components[i]));
  std::snprintf(buffer, kBufferSize, "(%s,%s,%s,%s)", components[0], components[1], components[2],
                components[3]);
  return buffer;
}
const char* formatText(const sTexcoord& value, char* buffer) {
  std::snprintf(buffer, kBufferSize, "(%d,%d)", value.x, value.y);
  return buffer;
}
// Six decimals of the exact value, which read back to the same value.
const char* formatText(sFixed value, char* buffer) {
  return NumberText::formatFixed(value, buffer, kBufferSize);
}
const char* formatText(const sVector& value, char* buffer) {
  char x[32];
  char y[32];
  std::snprintf(buffer, kBufferSize, "(%s,%s)", NumberText::formatFixed(value.x, x, sizeof(x)),
                NumberText::formatFixed(value.y, y, sizeof(y)));
  return buffer;
}
// The string's own text: it stays valid while the value is unchanged.
const char* formatText(const AutoString& value, char*) { return value.c_str(); }
const char* formatText(const char* value, char*) { return value; }

// Base 10, the 64-bit limits when out of range; the caller keeps the low bits of its width.
long long parseInteger(const char* text) { return std::strtoll(text, nullptr, 10); }

// Each gives whether the type takes text at all.
bool parseText(const char* text, bool& value) {
  value = std::strcmp(text, "true") == 0;
  return true;
}
template <typename T>
bool parseIntegerText(const char* text, T& value) {
  value = static_cast<T>(parseInteger(text));
  return true;
}
bool parseText(const char* text, signed char& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, short& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, int& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, long long& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, unsigned char& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, unsigned short& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, unsigned int& value) { return parseIntegerText(text, value); }
bool parseText(const char* text, unsigned long long& value) {
  return parseIntegerText(text, value);
}
bool parseText(const char* text, float& value) {
  value = NumberText::parseFloat(text);
  return true;
}
bool parseText(const char* text, double& value) {
  value = NumberText::parseDouble(text);
  return true;
}
// The nearest fixed value: what formatText wrote reads back exactly. A text beyond the range
// saturates to Min or Max.
bool parseText(const char* text, sFixed& value) {
  value = NumberText::parseFixed(text);
  return true;
}
bool parseText(const char* text, AutoString& value) {
  value = AutoString(text);
  return true;
}
// The structures, and "const string", are one-way: their text is for display.
bool parseText(const char*, sSize&) { return false; }
bool parseText(const char*, sPoint&) { return false; }
bool parseText(const char*, sRect&) { return false; }
bool parseText(const char*, sColor&) { return false; }
bool parseText(const char*, sColorF&) { return false; }
bool parseText(const char*, sTexcoord&) { return false; }
bool parseText(const char*, sVector&) { return false; }
bool parseText(const char*, const char*&) { return false; }

// Numbers are a channel for bool and the eight integer types only.
template <typename T>
constexpr bool kHasNumeric = std::is_integral<T>::value;

}  // namespace

template <typename T>
const char* PropertyBase::getStringTemplate(char* buffer, unsigned int index) const {
  return formatText(getByType<T>(index), buffer);
}

template <typename T>
void PropertyBase::setStringTemplate(const char* text) {
  // Only a reader of a missing attribute passes null; nothing is parsed then.
  if (!text) return;
  T value;
  if (parseText(text, value)) setByType<T>(value, ~0u);
}

template <typename T>
long long PropertyBase::getNumericTemplate(unsigned int index) const {
  if constexpr (std::is_same<T, bool>::value) {
    return getByType<bool>(index) ? -1 : 0;
  } else if constexpr (kHasNumeric<T>) {
    // Signed types widen with their sign, unsigned ones with zeros.
    return static_cast<long long>(getByType<T>(index));
  } else {
    (void)index;
    return 0;
  }
}

template <typename T>
void PropertyBase::setNumericTemplate(long long value, unsigned int index) {
  if constexpr (std::is_same<T, bool>::value) {
    setByType<bool>(value != 0, index);
  } else if constexpr (kHasNumeric<T>) {
    setByType<T>(static_cast<T>(value), index);
  } else {
    (void)value;
    (void)index;
  }
}

#define INSTANTIATE_CONVERSIONS(T)                                                    \
  template const char* PropertyBase::getStringTemplate<T>(char*, unsigned int) const; \
  template void PropertyBase::setStringTemplate<T>(const char*);                      \
  template long long PropertyBase::getNumericTemplate<T>(unsigned int) const;         \
  template void PropertyBase::setNumericTemplate<T>(long long, unsigned int);
QUORVEL_PROPERTY_VALUE_TYPES(INSTANTIATE_CONVERSIONS)
