// Typing into the editors' text fields in the tests: straight into a field as a user does, or
// through the UI system's focus.
#pragma once

#include "editors/uitextcontrol.h"
#include "ui/uibase.h"
#include "ui/uisystem.h"

namespace testing_editors {

// Types the text into the field and leaves it, as a user does.
inline void type(UITextControl* field, const char* typed) {
  field->eventFocus();
  for (const char* c = typed; *c; ++c) field->eventKeyDown(static_cast<unsigned char>(*c), 0);
  field->eventKeyDown(13, 0);  // Return
  field->eventDefocus();
}

// Gives the field the UI system's focus, sends a key per character (letters as the codes of
// their capitals, as the keyboard sends them) and takes the focus away.
inline void typeFocused(UISystem* ui, UIBase* field, const char* text) {
  ui->focus(field);
  for (const char* c = text; *c; ++c) {
    const unsigned int code = (*c >= 'a' && *c <= 'z') ? static_cast<unsigned int>(*c - 32)
                                                       : static_cast<unsigned int>(*c);
    field->eventKeyDown(code, 0);
  }
  ui->defocus();
}

}  // namespace testing_editors
