/*
 * Edits a property as text or as a bounded number. Starting an edit copies the property's text to
 * a buffer and selects it, keys change the buffer, and losing the focus writes it back unless it
 * is empty or unchanged. The numeric control adds steps and slides that bypass this path: they
 * change the property directly within the control's bounds and then rebuild the buffer from it.
 * Numbers travel in a uNumeric word whose members share their bytes, so the property's type code
 * must select the member on every read and write. The parameter control places a label with one
 * such field and picks the field by type code.
 */
#include "editors/uitextcontrol.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/debug.h"
#include "object/property.h"
#include "ui/uibutton.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

// A bound stored through one member of uNumeric is read through the member of the property's
// type, which takes the low bytes of the word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bounds are read as little-endian words");

namespace {

// These values are compared with what getType() returns, so they must stay equal to the property
// type codes.
enum eCode {
  eCodeBool = 1,
  eCodeS8 = 2,
  eCodeS16 = 3,
  eCodeS32 = 4,
  eCodeS64 = 5,
  eCodeU8 = 6,
  eCodeU16 = 7,
  eCodeU32 = 8,
  eCodeU64 = 9,
  eCodeF32 = 10,
  eCodeF64 = 11,
  eCodeFixed = 18,
  eCodeString = 20,
  eCodeConstString = 21,
};

// Takes the first sizeof(T) bytes of the word whichever member was stored, and memcpy does so
// without aliasing trouble. A word stored as the int 300 reads as the unsigned char 44, the low
// byte of 0x12C.
template <typename T>
T as(const uNumeric& value) {
  static_assert(sizeof(T) <= sizeof(uNumeric), "a member of the word");
  T result;
  std::memcpy(static_cast<void*>(&result), static_cast<const void*>(&value), sizeof(T));
  return result;
}

// The reverse of as<T>. Only sizeof(T) bytes are written, so the word must be read back with a
// type no wider than T.
template <typename T>
uNumeric numeric(T value) {
  uNumeric result;
  std::memcpy(static_cast<void*>(&result), static_cast<const void*>(&value), sizeof(T));
  return result;
}

// Overload resolution picks the member from the bound's type, which lets the constructor template
// take any of these. The last overload copies a ready word whole.
void store(uNumeric& bound, signed char value) { bound.mS8 = value; }
void store(uNumeric& bound, short value) { bound.mS16 = value; }
void store(uNumeric& bound, int value) { bound.mS32 = value; }
void store(uNumeric& bound, long long value) { bound.mS64 = value; }
void store(uNumeric& bound, unsigned char value) { bound.mU8 = value; }
void store(uNumeric& bound, unsigned short value) { bound.mU16 = value; }
void store(uNumeric& bound, unsigned int value) { bound.mU32 = value; }
void store(uNumeric& bound, unsigned long long value) { bound.mU64 = value; }
void store(uNumeric& bound, float value) { bound.mF32 = value; }
void store(uNumeric& bound, double value) { bound.mF64 = value; }
void store(uNumeric& bound, sFixed value) { bound.mFixed = value; }
void store(uNumeric& bound, const uNumeric& value) { bound = value; }

// Lower-case digits without leading zeros or prefix; 0 is "0".
const char* hexText(char* buffer, unsigned long long value) {
  // Room for the 16 digits of a 64-bit value. They come out lowest first and are reversed below:
  // 419 yields '3', 'a', '1' and becomes "1a3". The caller's buffer needs 17 characters, with the
  // ending zero.
  char digits[17];
  int n = 0;
  // The test stands at the end so that 0 still produces one digit.
  do {
    digits[n++] = "0123456789abcdef"[value & 15u];
    value >>= 4;
  } while (value != 0);
  for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = '\0';
  return buffer;
}

// The longest leading decimal integer with an optional sign, saturated to the signed range.
long long readSigned(const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  unsigned long long magnitude = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned int digit = static_cast<unsigned int>(*p - '0');
    // Tests before multiplying whether magnitude * 10 + digit fits in 64 bits. After a failure the
    // remaining digits are still walked over, but the flag decides the result.
    if (magnitude > (~0ull - digit) / 10u) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10u + digit;
  }
  // The negative side reaches one further: 2^63 against 2^63 - 1.
  const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (saturated || magnitude > limit) magnitude = limit;
  if (!negative) return static_cast<long long>(magnitude);
  // A magnitude of 2^63 cannot be negated as a long long, so the lowest value is written out as an
  // expression.
  return magnitude == limit ? (-9223372036854775807ll - 1) : -static_cast<long long>(magnitude);
}

// The longest leading unsigned integer in the base (16 takes an optional 0x); a negative
// number gives 0, one beyond the range 2^64 - 1.
unsigned long long readUnsigned(const char* text, unsigned int base) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // The prefix is skipped only when a hexadecimal digit follows it. "0x1f" reads as 31, while
    // "0x" alone reads its "0" and stops at the x.
    const char c = p[2];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) p += 2;
  }
  unsigned long long value = 0;
  bool any = false;
  bool saturated = false;
  for (;; ++p) {
    unsigned int digit;
    if (*p >= '0' && *p <= '9')
      digit = static_cast<unsigned int>(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = static_cast<unsigned int>(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = static_cast<unsigned int>(*p - 'A' + 10);
    else
      break;
    any = true;
    // Once saturated, value is left alone and the function ends at the top of the range: seventeen
    // f's give 2^64 - 1, as sixteen do.
    if (value > (~0ull - digit) / base) saturated = true;
    if (!saturated) value = value * base + digit;
  }
  if (!any) return 0;
  if (negative) return 0;
  return saturated ? ~0ull : value;
}

// The longest leading decimal floating-point number (sign, digits, point, exponent); no
// hexadecimal, infinity or NaN forms. Beyond the range of a double: the nearest finite limit.
double readFloat(const char* text) {
  const char* p = text;
  if (*p == '-' || *p == '+') ++p;
  const char* mantissa = p;
  while (*p >= '0' && *p <= '9') ++p;
  // One digit on either side of the point is enough: ".5" and "5." are numbers, "." and "-" give
  // 0.
  bool digits = p != mantissa;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (*p >= '0' && *p <= '9') ++p;
    digits = digits || p != fraction;
  }
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '-' || *q == '+') ++q;
    // An exponent without digits is left out, so "2e+" reads as 2.
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  // strtod gets only the part accepted above, which keeps out the other forms it understands:
  // "0x10" is cut after the "0" and gives 0.
  const std::string number(text, static_cast<std::size_t>(p - text));
  const double value = std::strtod(number.c_str(), nullptr);
  // strtod returns an infinity on overflow; this turns it into a finite limit.
  if (value > DBL_MAX) return DBL_MAX;
  if (value < -DBL_MAX) return -DBL_MAX;
  return value;
}

// Narrowing a double outside the float range is undefined in C++, so it is limited first: 1e39
// becomes FLT_MAX.
float toF32(double value) {
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// A float delta truncated toward zero into the 64-bit range.
long long truncated(float delta) {
  // The constant rounds to 2^63 as a float, the first value that no longer fits, hence >= and not
  // >. A NaN fails both range tests and is caught by the third.
  if (delta >= 9223372036854775807.0f) return 9223372036854775807ll;
  if (delta <= -9223372036854775808.0f) return -9223372036854775807ll - 1;
  if (delta != delta) return 0;
  return static_cast<long long>(delta);
}

long long clamp64(long long value, long long low, long long high) {
  return value < low ? low : (value > high ? high : value);
}

long long saturatedAdd(long long a, long long b) {
  long long sum;
  // A sum overflows only when both operands have the same sign, so the sign of b tells which limit
  // was passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b < 0 ? (-9223372036854775807ll - 1) : 9223372036854775807ll;
  return sum;
}

// A typed decimal number beyond what the type holds takes its nearest limit: "-5" in an
// unsigned field is 0, not the low bits of -5, which the frame fields' own clamps then took to
// their highest frame.
long long typeLimited(long long value, unsigned int code) {
  switch (code) {
    case eCodeS8:
      return clamp64(value, -128, 127);
    case eCodeS16:
      return clamp64(value, -32768, 32767);
    case eCodeS32:
      return clamp64(value, -2147483647ll - 1, 2147483647ll);
    case eCodeU8:
      return clamp64(value, 0, 255);
    case eCodeU16:
      return clamp64(value, 0, 65535);
    case eCodeU32:
      return clamp64(value, 0, 4294967295ll);
    // The 64-bit types need no narrowing. Floating, fixed and string codes also arrive here, but
    // apply does not use their integer.
    default:
      return value;
  }
}

template <typename T>
T clampValue(T value, T low, T high) {
  // The low bound is tested last and wins if the bounds cross: 7 with low 10 and high 5 ends as
  // 10.
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

}  // namespace

// --- UITextControl ---------------------------------------------------------------------------

UITextControl::UITextControl(PropertyBase* property, bool readOnly, UIControl::eMode mode,
                             unsigned int index)
    : UIControl(property, readOnly, index, 0),
      mCaret(-1),
      mFirstVisible(0),
      mSelectStart(-1),
      mSelectEnd(-1),
      mMode(mode) {
  // The selection ends start at -1, the value eventKeyDown takes as "no selection yet". The caret
  // also starts at -1 and is brought into the text before a key uses it.
  setMinimumSize(sSize(16, 16));
  setBorderStyle(eBorderStyleConcave);
  setDefaultSize();
}

// Gives the text to show or to start editing. The result may point into buffer, which therefore
// has to outlive its use.
const char* UITextControl::getPropertyString(char* buffer) const {
  PropertyBase* property = getProperty();
  const unsigned int index = getIndex();
  if (mMode == eModeHexadecimal) {
    switch (property->getType()) {
      case eCodeS8:
        // Small signed types are widened to 32 bits with their sign, so -1 shows as "ffffffff" in
        // an 8-bit field too. apply keeps the low byte of that text and gets -1 back.
        return hexText(buffer,
                       static_cast<u32>(static_cast<s32>(property->getByType<signed char>(index))));
      case eCodeS16:
        return hexText(buffer,
                       static_cast<u32>(static_cast<s32>(property->getByType<short>(index))));
      case eCodeS32:
        return hexText(buffer, static_cast<u32>(property->getByType<int>(index)));
      case eCodeS64:
        return hexText(buffer,
                       static_cast<unsigned long long>(property->getByType<long long>(index)));
      case eCodeU8:
        return hexText(buffer, property->getByType<unsigned char>(index));
      case eCodeU16:
        return hexText(buffer, property->getByType<unsigned short>(index));
      case eCodeU32:
        return hexText(buffer, property->getByType<unsigned int>(index));
      case eCodeU64:
        return hexText(buffer, property->getByType<unsigned long long>(index));
      default:
        // Types without a hexadecimal form use the property's own text below.
        break;
    }
  }
  return property->getString(buffer, index);
}

int UITextControl::getVisibleCount() const {
  // One pixel is left free on each side and a character is 6 pixels wide: a width of 62 shows 10
  // characters.
  const unsigned int count = static_cast<unsigned int>(getSize().width - 2) / 6u;
  return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
}

// Reloads the text from the property, so typing not yet applied is lost. It also records the text
// as the edit's starting point, which apply compares with.
void UITextControl::selectAll() {
  char buffer[PropertyBase::StringBufferSize];
  const char* text = getPropertyString(buffer);
  mBuffer = (text && *text) ? AutoString(text) : AutoString();
  mBeginText = mBuffer;
  mCaret = getLength();
  // Scrolls to the end, where the caret is: with 30 characters and room for 10, the first one
  // shown is number 20, counted from 0.
  mFirstVisible = mCaret - getVisibleCount();
  if (mFirstVisible < 0) mFirstVisible = 0;
  mSelectStart = 0;
  mSelectEnd = getLength();
}

void UITextControl::apply() {
  // An emptied field leaves the property as it was.
  if (mBuffer.empty()) return;
  // Writing back the text the edit began with would round floats and fixed values through it.
  if (mBuffer == mBeginText) return;
  PropertyBase* property = getProperty();
  const unsigned int index = getIndex();
  const char* text = mBuffer.c_str();
  const unsigned int code = property->getType();
  unsigned long long integer;
  // U64 has its own decimal reader because its upper half lies beyond the signed range. The other
  // codes are limited to their type first, so the casts below lose nothing in decimal; in
  // hexadecimal mode they keep the low bits.
  if (mMode == eModeHexadecimal)
    integer = readUnsigned(text, 16);
  else if (code == eCodeU64)
    integer = readUnsigned(text, 10);
  else
    integer = static_cast<unsigned long long>(typeLimited(readSigned(text), code));
  switch (code) {
    case eCodeS8:
      property->setByType(static_cast<signed char>(integer), index);
      break;
    case eCodeS16:
      property->setByType(static_cast<short>(integer), index);
      break;
    case eCodeS32:
      property->setByType(static_cast<int>(integer), index);
      break;
    case eCodeS64:
      property->setByType(static_cast<long long>(integer), index);
      break;
    case eCodeU8:
      property->setByType(static_cast<unsigned char>(integer), index);
      break;
    case eCodeU16:
      property->setByType(static_cast<unsigned short>(integer), index);
      break;
    case eCodeU32:
      property->setByType(static_cast<unsigned int>(integer), index);
      break;
    case eCodeU64:
      property->setByType(integer, index);
      break;
    case eCodeF32:
      property->setByType(toF32(readFloat(text)), index);
      break;
    case eCodeF64:
      property->setByType(readFloat(text), index);
      break;
    case eCodeFixed:
      // Fixed values pass through float, so a typed number is first rounded to float precision.
      property->setByType(sFixed(toF32(readFloat(text))), index);
      break;
    case eCodeString:
      property->setByType(mBuffer, index);
      break;
    // Other codes, the constant string among them, are not written.
    default:
      break;
  }
}

void UITextControl::eventFocus() { sendMessage(UIBeginEditMessage(), this); }

void UITextControl::eventDefocus() {
  // Must precede the end message, so that whoever reads the property on it finds the typed value.
  apply();
  sendMessage(UIEndEditMessage(), this);
  mCaret = 0;
  mFirstVisible = 0;
  clearSelection();
}

void UITextControl::eventBeginEdit() {
  UIControl::eventBeginEdit();
  // Reads the property afresh at each start, so a value changed since the last edit is picked up.
  selectAll();
}

void UITextControl::eventEndEdit() {
  UIControl::eventEndEdit();
  // Every edit ends scrolled back to the start, also a slide that never had the focus.
  mFirstVisible = 0;
}

// Takes the ends in either order and limits them to the text. It leaves them set, so the callers
// clear the selection afterwards.
void UITextControl::deleteSelection() {
  int start = mSelectStart < mSelectEnd ? mSelectStart : mSelectEnd;
  int end = mSelectStart < mSelectEnd ? mSelectEnd : mSelectStart;
  if (start < 0) start = 0;
  if (end > getLength()) end = getLength();
  if (end > start)
    mBuffer.remove(static_cast<unsigned int>(start), static_cast<unsigned int>(end - start));
  mCaret = start;
}

void UITextControl::type(char c) {
  // A typed character replaces the selected text; deleting it also moves the caret to where the
  // character goes.
  if (hasSelection()) deleteSelection();
  clearSelection();
  if (mCaret < 0) mCaret = 0;
  if (mCaret > getLength()) mCaret = getLength();
  if (mBuffer.empty())
    mBuffer = AutoString(c);
  else
    mBuffer.insert(static_cast<unsigned int>(mCaret), c);
  ++mCaret;
}

void UITextControl::scroll() {
  // Moves the view by the least that brings the caret back. With 10 characters visible from 10 on,
  // a caret at 25 moves the start to 15.
  if (mCaret < mFirstVisible) mFirstVisible = mCaret;
  const int visible = getVisibleCount();
  if (mCaret - mFirstVisible > visible) {
    mFirstVisible = mCaret - visible;
    if (mFirstVisible < 0) mFirstVisible = 0;
  }
}

void UITextControl::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  // An exact comparison: when further keys are combined with it, this counts as no shift.
  const bool shift = combinationKey == 1;
  const int length = getLength();
  // The cases below index the buffer with the caret and rely on 0 <= mCaret <= length, which a
  // fresh control's -1 does not meet.
  if (mCaret < 0) mCaret = 0;
  if (mCaret > length) mCaret = length;
  switch (keyCode) {
    case 8:
      if (hasSelection()) {
        deleteSelection();
      } else if (mCaret > 0) {
        mBuffer.remove(static_cast<unsigned int>(mCaret - 1), 1);
        --mCaret;
      }
      clearSelection();
      break;
    case 13:
      clearSelection();
      // Writes nothing itself; the text is applied in eventDefocus.
      if (UISystem* ui = UISystem::getInstance()) ui->defocus();
      break;
    case 45:
    case 46:
      // These codes equal the characters '-' and '.', so they are typed unchanged.
      type(static_cast<char>(keyCode));
      break;
    case 92:
      type(shift ? '_' : '\\');
      break;
    case 93:
      type(shift ? '|' : '\\');
      break;
    case 127:
      if (hasSelection())
        deleteSelection();
      else if (mCaret < length)
        mBuffer.remove(static_cast<unsigned int>(mCaret), 1);
      clearSelection();
      break;
    case 160:
      if (mCaret == 0) {
        if (!shift) clearSelection();
      } else {
        --mCaret;
        if (!shift)
          clearSelection();
        else if (mSelectStart == -1) {
          // The first shifted step left selects the character just passed: from caret 5 it selects
          // 4 to 5. Later steps extend the start when the caret goes below it, otherwise they pull
          // the end in: 2 to 5 with the caret at 5 becomes 2 to 4.
          mSelectStart = mCaret;
          mSelectEnd = mCaret + 1;
        } else if (mCaret < mSelectStart)
          mSelectStart = mCaret;
        else
          mSelectEnd = mCaret;
      }
      break;
    case 162:
      if (mCaret == length) {
        if (!shift) clearSelection();
      } else {
        ++mCaret;
        if (!shift)
          clearSelection();
        else if (mSelectStart == -1) {
          // The mirror of the step left: from caret 4 it selects 4 to 5, and with 2 to 5 selected
          // and the caret at 2, the start moves to 3.
          mSelectStart = mCaret - 1;
          mSelectEnd = mCaret;
        } else if (mSelectEnd < mCaret)
          mSelectEnd = mCaret;
        else
          mSelectStart = mCaret;
      }
      break;
    case 166:
      if (shift) {
        // Replaces an earlier selection with everything before the caret, which is why the caret
        // is moved only afterwards.
        mSelectStart = 0;
        mSelectEnd = mCaret;
      } else {
        clearSelection();
      }
      mCaret = 0;
      break;
    case 167:
      if (shift) {
        mSelectStart = mCaret;
        mSelectEnd = length;
      } else {
        clearSelection();
      }
      mCaret = length;
      break;
    default:
      // Digit codes equal their characters. Letter codes are the upper-case ones, so 32 is added
      // without shift: 65 becomes 97, "a".
      if (keyCode >= 48 && keyCode <= 57)
        type(static_cast<char>(keyCode));
      else if (keyCode >= 65 && keyCode <= 90)
        type(static_cast<char>(shift ? keyCode : keyCode + 32));
      break;
  }
  // Any case above may have moved the caret, so the view follows it once, here.
  scroll();
}

void UITextControl::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const sSize size = getSize();
  painter->drawRect(sRect(0, 0, size.width, size.height), ui->ClientRegionColor);
  char buffer[PropertyBase::StringBufferSize];
  // During an edit the buffer is shown, since the property does not yet have the typed text.
  const char* text = isEditing() ? mBuffer.c_str() : getPropertyString(buffer);
  const sRect r(1, 1, size.width - 1, size.height - 1);
  if (text) {
    const int length = static_cast<int>(std::strlen(text));
    // Never start past the end of the text shown.
    int first = mFirstVisible < 0 ? 0 : mFirstVisible;
    if (first > length) first = length;
    bool drawn = false;
    if (isEditing() && hasSelection()) {
      const int start = mSelectStart < 0 ? 0 : (mSelectStart > length ? length : mSelectStart);
      const int end = mSelectEnd < 0 ? 0 : (mSelectEnd > length ? length : mSelectEnd);
      // Selection ends in pixels, 6 per character from the left margin of 1: characters 2 to 5 of
      // an unscrolled text span 13 to 31. The result is cut to the inner rectangle.
      sRect s(6 * (mSelectStart - first) + 1, 0, 6 * (mSelectEnd - first) + 1, r.bottom);
      if (s.left < r.left) s.left = r.left;
      if (s.top < r.top) s.top = r.top;
      if (s.right > r.right) s.right = r.right;
      if (s.bottom > r.bottom) s.bottom = r.bottom;
      if (s.left < s.right && start < end) {
        painter->drawRect(s, ui->ClientRegionSelectColor);
        sPoint pen(1, r.bottom / 2 - 6 + 1);
        const std::string all(text);
        if (start > first) {
          painter->drawString(pen, all.substr(first, start - first).c_str(), ui->ClientFontColor);
          pen.x += 6 * (start - first);
        }
        painter->drawString(pen, all.substr(start, end - start).c_str(), ui->ClientSelectFontColor);
        pen.x += 6 * (end - start);
        if (end < length) painter->drawString(pen, all.substr(end).c_str(), ui->ClientFontColor);
        drawn = true;
      }
    }
    // Also reached during an edit when the selection is collapsed or wholly out of view; the text
    // is then drawn in one colour.
    if (!drawn)
      painter->drawString(r, text + first, ui->ClientFontColor, UIPainter::eAlignmentLeftCenter);
  }
  if (getStatus() & eStatusFocus) {
    // The same 6-pixel grid as the text, so the line stands before the character at the caret.
    const int x = 6 * (mCaret - mFirstVisible) + 1;
    painter->drawLine(sPoint(x, r.top + 2), sPoint(x, r.bottom - 1), ui->ClientFontColor);
  }
  drawBorder(painter);
}

// --- UINumericControl ------------------------------------------------------------------------

void UINumericControl::checkType(bool fixedOnly) const {
  const unsigned int code = getProperty()->getType();
  if (fixedOnly) {
    DEV_CHECK(code == eCodeFixed, "Invalid property type.");
    return;
  }
  DEV_CHECK(code != 0 && !(code >= 12 && code <= 17) && !(code >= 19 && code <= 22),
            "Invalid property type.");
}

UINumericControl::UINumericControl(PropertyBase* property, bool readOnly, UIControl::eMode mode,
                                   unsigned int index)
    : UITextControl(property, readOnly, mode, index), mpSlideButton(nullptr) {
  checkType(false);
  // Without explicit bounds the full range of the type applies. The unsigned cases set only the
  // maximum and leave the minimum as it was constructed.
  switch (property->getType()) {
    case eCodeS8:
      mMinimum.mS8 = -128;
      mMaximum.mS8 = 127;
      break;
    case eCodeS16:
      mMinimum.mS16 = -32768;
      mMaximum.mS16 = 32767;
      break;
    case eCodeS32:
      mMinimum.mS32 = -2147483647 - 1;
      mMaximum.mS32 = 2147483647;
      break;
    case eCodeS64:
      mMinimum.mS64 = -9223372036854775807ll - 1;
      mMaximum.mS64 = 9223372036854775807ll;
      break;
    case eCodeU8:
      mMaximum.mU8 = 255;
      break;
    case eCodeU16:
      mMaximum.mU16 = 65535;
      break;
    case eCodeU32:
      mMaximum.mU32 = 4294967295u;
      break;
    case eCodeU64:
      mMaximum.mU64 = ~0ull;
      break;
    case eCodeF32:
      mMinimum.mF32 = -FLT_MAX;
      mMaximum.mF32 = FLT_MAX;
      break;
    case eCodeF64:
      mMinimum.mF64 = -DBL_MAX;
      mMaximum.mF64 = DBL_MAX;
      break;
    case eCodeFixed:
      mMinimum.mFixed = sFixed::Min;
      mMaximum.mFixed = sFixed::Max;
      break;
    default:
      break;
  }
  initializeSlideButton(readOnly);
}

template <typename T>
UINumericControl::UINumericControl(PropertyBase* property, T minimum, T maximum, bool readOnly,
                                   UIControl::eMode mode, unsigned int index)
    : UITextControl(property, readOnly, mode, index), mpSlideButton(nullptr) {
  checkType(std::is_same<T, sFixed>::value);
  store(mMinimum, minimum);
  store(mMaximum, maximum);
  initializeSlideButton(readOnly);
}

void UINumericControl::initializeSlideButton(bool readOnly) {
  // A read-only control keeps a null mpSlideButton, which notifySlideButton and eventSize test
  // for.
  if (readOnly) return;
  mpSlideButton = new UISlideButton(this, &UINumericControl::notifySlideButton);
  add(mpSlideButton);
}

// The value lies in the member that matches the property's type; other members of the result must
// not be read.
uNumeric UINumericControl::getNumeric() const {
  PropertyBase* property = getProperty();
  const unsigned int index = getIndex();
  switch (property->getType()) {
    case eCodeS8:
      return numeric(property->getByType<signed char>(index));
    case eCodeS16:
      return numeric(property->getByType<short>(index));
    case eCodeS32:
      return numeric(property->getByType<int>(index));
    case eCodeS64:
      return numeric(property->getByType<long long>(index));
    case eCodeU8:
      return numeric(property->getByType<unsigned char>(index));
    case eCodeU16:
      return numeric(property->getByType<unsigned short>(index));
    case eCodeU32:
      return numeric(property->getByType<unsigned int>(index));
    case eCodeU64:
      return numeric(property->getByType<unsigned long long>(index));
    case eCodeF32:
      return numeric(property->getByType<float>(index));
    case eCodeF64:
      return numeric(property->getByType<double>(index));
    case eCodeFixed:
      return numeric(property->getByType<sFixed>(index));
    default:
      return uNumeric();
  }
}

namespace {
// Reads all three words as the property's own type, so that signed, unsigned and floating values
// each compare by their own rules.
template <typename T>
void writeClamped(PropertyBase* property, const uNumeric& value, const uNumeric& minimum,
                  const uNumeric& maximum, unsigned int index) {
  property->setByType(clampValue(as<T>(value), as<T>(minimum), as<T>(maximum)), index);
}
}  // namespace

// Writes the value within the control's bounds, then builds the buffer's text from what the
// property returns rather than from the argument, so the field shows what was kept.
void UINumericControl::setNumeric(uNumeric value) {
  PropertyBase* property = getProperty();
  const unsigned int index = getIndex();
  const unsigned int code = property->getType();
  switch (code) {
    case eCodeS8:
      writeClamped<signed char>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeS16:
      writeClamped<short>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeS32:
      writeClamped<int>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeS64:
      writeClamped<long long>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeU8:
      writeClamped<unsigned char>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeU16:
      writeClamped<unsigned short>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeU32:
      writeClamped<unsigned int>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeU64:
      writeClamped<unsigned long long>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeF32:
      writeClamped<float>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeF64:
      writeClamped<double>(property, value, mMinimum, mMaximum, index);
      break;
    case eCodeFixed:
      writeClamped<sFixed>(property, value, mMinimum, mMaximum, index);
      break;
    default:
      break;
  }
  char text[PropertyBase::StringBufferSize];
  char formed[PropertyBase::StringBufferSize];
  // Tested before the mode, so floating and fixed values are shown in decimal, with six places, in
  // hexadecimal mode too.
  if (code == eCodeF32 || code == eCodeF64 || code == eCodeFixed) {
    std::snprintf(formed, sizeof(formed), "%f", readFloat(property->getString(text, index)));
  } else if (code == eCodeU64) {
    // Formatted separately because the signed "%lld" below would show values from 2^63 on as
    // negative.
    const unsigned long long bits = property->getByType<unsigned long long>(index);
    if (getMode() == eModeHexadecimal)
      hexText(formed, bits);
    else
      std::snprintf(formed, sizeof(formed), "%llu", bits);
  } else if (getMode() == eModeHexadecimal) {
    std::snprintf(formed, sizeof(formed), "%s", getPropertyString(text));
  } else {
    std::snprintf(formed, sizeof(formed), "%lld", property->getNumeric(index));
  }
  setBuffer(formed);
}

// Adds in the property's own type and stops at the type's limits instead of wrapping. Integers
// take the delta without its fraction, so 0.9 changes nothing.
void UINumericControl::addNumeric(float delta) {
  uNumeric v = getNumeric();
  const long long d64 = truncated(delta);
  // With the delta held to 32 bits, its sum with a value of up to 32 bits cannot overflow a long
  // long. U32 and the 64-bit types use the wider d64 and saturate instead.
  const long long d = clamp64(d64, -2147483647ll - 1, 2147483647ll);
  switch (getProperty()->getType()) {
    case eCodeF32:
      v.mF32 = v.mF32 + delta;
      break;
    case eCodeF64:
      v.mF64 = v.mF64 + static_cast<double>(delta);
      break;
    case eCodeFixed: {
      // Summed in the raw units of mValue and in 64 bits, then limited before it is narrowed to
      // int again.
      const long long sum = static_cast<long long>(v.mFixed.mValue) + sFixed(delta).mValue;
      v.mFixed = sFixed(static_cast<int>(clamp64(sum, sFixed::Min.mValue, sFixed::Max.mValue)), 0);
      break;
    }
    case eCodeS8:
      v.mS8 = static_cast<signed char>(clamp64(v.mS8 + d, -128, 127));
      break;
    case eCodeS16:
      v.mS16 = static_cast<short>(clamp64(v.mS16 + d, -32768, 32767));
      break;
    case eCodeU8:
      // For example 250 + 10 stops at 255, and 5 - 10 stops at 0.
      v.mU8 = static_cast<unsigned char>(clamp64(v.mU8 + d, 0, 255));
      break;
    case eCodeU16:
      v.mU16 = static_cast<unsigned short>(clamp64(v.mU16 + d, 0, 65535));
      break;
    case eCodeS32:
      v.mS32 = static_cast<int>(clamp64(v.mS32 + d, -2147483647ll - 1, 2147483647ll));
      break;
    case eCodeS64:
      v.mS64 = saturatedAdd(v.mS64, d64);
      break;
    case eCodeU32:
      v.mU32 = static_cast<unsigned int>(clamp64(saturatedAdd(v.mU32, d64), 0, 4294967295ll));
      break;
    case eCodeU64:
      if (d64 < 0) {
        // Unsigned negation yields the magnitude even for the lowest long long, which cannot be
        // negated as a signed value: -3 gives 3.
        const unsigned long long magnitude = 0ull - static_cast<unsigned long long>(d64);
        v.mU64 = v.mU64 >= magnitude ? v.mU64 - magnitude : 0;
      } else {
        const unsigned long long step = static_cast<unsigned long long>(d64);
        // Compares with the room left before adding, as the sum itself would wrap.
        v.mU64 = v.mU64 > ~0ull - step ? ~0ull : v.mU64 + step;
      }
      break;
    default:
      break;
  }
  // The limits above are the type's; the control's narrower bounds are applied in this call.
  setNumeric(v);
}

void UINumericControl::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  // These two codes step the value by 1 up or down and never reach the text editing.
  if (keyCode == 161 || keyCode == 163) {
    addNumeric(keyCode == 161 ? 1.0f : -1.0f);
    // The step is a finished edit; the next one starts from the property's new value.
    sendMessage(UIEndEditMessage(), this);
    sendMessage(UIBeginEditMessage(), this);
    return;
  }
  UITextControl::eventKeyDown(keyCode, combinationKey);
}

void UINumericControl::eventBeginEdit() {
  UITextControl::eventBeginEdit();
  // The value that slides are measured from.
  mStart = getNumeric();
}

void UINumericControl::notifySlideButton(UIButton*) {
  const int amount = mpSlideButton ? mpSlideButton->getSlideAmount() : 0;
  if (amount == 0) return;
  // Returns to the value at the edit's start before adding the whole slide, so repeated calls do
  // not pile up. From 10, an amount of -30 at step 0.1 gives 13 however many calls led there.
  setNumeric(mStart);
  const unsigned int keys =
      UISystem::getInstance() ? UISystem::getInstance()->getCombinationKey() : 0;
  // Bit 1 wins over bit 4 when both are set. At the default of 0.1 an integer needs ten units of
  // slide to change by 1.
  const float step = (keys & 1u) ? 1.0f : ((keys & 4u) ? 0.01f : 0.1f);
  addNumeric(-static_cast<float>(amount) * step);
  // Reloads the text and makes it the edit's starting text, so losing the focus later does not
  // write the slid value back through its rounded text.
  selectAll();
}

void UINumericControl::eventSize() {
  UIBase::eventSize();
  if (mpSlideButton) {
    const sSize size = getSize();
    // A square two pixels lower than the control, against the right edge: in 80 x 16 it has side
    // 14 and stands at (66, 1).
    const int side = size.height - 2;
    mpSlideButton->setPosition(sPoint(size.width - side, 1));
    mpSlideButton->setSize(sSize(side, side));
  }
}

// --- UIParameterControl ----------------------------------------------------------------------

UIParameterControl::UIParameterControl(PropertyBase* property, bool readOnly, UIControl::eMode mode,
                                       unsigned int index, unsigned int attribute)
    : UIControl(property, readOnly, index, attribute), mLabelWidth(0), mpField(nullptr) {
  // Strings get a plain text field, and a constant string a read-only one whatever the caller
  // asks. All other codes go to the numeric field, whose constructor checks them.
  const unsigned int code = property->getType();
  if (code == eCodeString)
    mpField = new UITextControl(property, readOnly, eModeDecimal, index);
  else if (code == eCodeConstString)
    mpField = new UITextControl(property, true, eModeDecimal, index);
  else
    mpField = new UINumericControl(property, readOnly, mode, index);
  init();
}

template <typename T>
UIParameterControl::UIParameterControl(PropertyBase* property, T minimum, T maximum, bool readOnly,
                                       UIControl::eMode mode, unsigned int index,
                                       unsigned int attribute)
    : UIControl(property, readOnly, index, attribute), mLabelWidth(0), mpField(nullptr) {
  // With bounds the field is always numeric, so a string property fails its type check here.
  mpField = new UINumericControl(property, minimum, maximum, readOnly, mode, index);
  init();
}

// Shared end of both constructors; mpField must already be set.
void UIParameterControl::init() {
  const sSize field = mpField->getMinimumSize();
  if (getIndex() == kCurrentIndex) {
    mLabelWidth = 0;
    setMinimumSize(sSize(48, field.height + 16));
  } else {
    unsigned int digits = 0;
    // Counts the decimal digits of the element count to size the label: 12 elements have 2 digits,
    // and with 3 more characters at 6 pixels the label is 30 wide. A count of 0 adds no digit.
    for (unsigned int count = getProperty()->getCount(); count != 0; count /= 10) ++digits;
    mLabelWidth = 6 * (3 + digits);
    setMinimumSize(sSize(static_cast<int>(mLabelWidth) + 48, field.height));
  }
  setDefaultSize();
  add(mpField);
  align();
}

// On the current index the field takes the full width below a 16-pixel name line; on an element it
// takes what the label leaves, at full height.
void UIParameterControl::align() {
  const sSize size = getSize();
  if (getIndex() == kCurrentIndex) {
    mpField->setPosition(sPoint(0, 16));
    mpField->setSize(sSize(size.width, size.height - 16));
  } else {
    const int label = static_cast<int>(mLabelWidth);
    mpField->setPosition(sPoint(label, 0));
    mpField->setSize(sSize(size.width - label, size.height));
  }
}

void UIParameterControl::eventEndEdit() { UIControl::eventEndEdit(); }

void UIParameterControl::eventPaint(UIPainter* painter) {
  DEV_CHECK(getProperty()->getName() != nullptr, "Nameless property.");
  const sColor color = UISystem::getInstance()->FontColor;
  if (getIndex() == kCurrentIndex) {
    // The current index shows the property's own name, an element the control's getName().
    painter->drawString(sPoint(0, 0), getProperty()->getName(), color);
  } else {
    const sSize size = getSize();
    painter->drawString(sRect(0, 0, size.width, size.height), getName(), color,
                        UIPainter::eAlignmentLeftCenter);
  }
}

// The constructor templates are defined in this source file, so other files can link only against
// the bound types instantiated here. A new bound type needs a line below and a matching store
// overload.
#define QUORVEL_NUMERIC_INSTANCE_(T)                                                           \
  template UINumericControl::UINumericControl(PropertyBase*, T, T, bool, UIControl::eMode,     \
                                              unsigned int);                                   \
  template UIParameterControl::UIParameterControl(PropertyBase*, T, T, bool, UIControl::eMode, \
                                                  unsigned int, unsigned int);
QUORVEL_NUMERIC_INSTANCE_(uNumeric)
QUORVEL_NUMERIC_INSTANCE_(sFixed)
QUORVEL_NUMERIC_INSTANCE_(double)
QUORVEL_NUMERIC_INSTANCE_(float)
QUORVEL_NUMERIC_INSTANCE_(long long)
QUORVEL_NUMERIC_INSTANCE_(int)
QUORVEL_NUMERIC_INSTANCE_(short)
QUORVEL_NUMERIC_INSTANCE_(signed char)
QUORVEL_NUMERIC_INSTANCE_(unsigned long long)
QUORVEL_NUMERIC_INSTANCE_(unsigned int)
QUORVEL_NUMERIC_INSTANCE_(unsigned short)
QUORVEL_NUMERIC_INSTANCE_(unsigned char)
#undef QUORVEL_NUMERIC_INSTANCE_
