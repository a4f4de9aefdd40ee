// A conforming XML 1.0 parser (expat) over a whole text: what any XML tool makes of a file the
// program writes. pugixml and the program's own reader take more than the standard allows.
#pragma once

#include <expat.h>

#include <string>

namespace testing_xml {

// Empty when the text is well-formed XML 1.0, else "line:column: expat's message".
inline std::string wellFormedError(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  std::string error;
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
    error = std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
            std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " +
            XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  return error;
}

// The value of the first attribute of that name, decoded as the standard reads it; empty when
// no element has one.
inline std::string firstAttribute(const std::string& text, const std::string& name) {
  struct sSearch {
    std::string name;
    std::string value;
    bool found;
  } search{name, "", false};
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &search);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** attributes) {
    sSearch* s = static_cast<sSearch*>(data);
    for (int i = 0; !s->found && attributes[i] != nullptr; i += 2) {
      if (s->name == attributes[i]) {
        s->value = attributes[i + 1];
        s->found = true;
      }
    }
  });
  XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
  XML_ParserFree(parser);
  return search.value;
}

}  // namespace testing_xml
