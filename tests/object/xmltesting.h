// Documents for the tests of the object XML form: an object written as the root of a file and
// read back, and hand-written documents read into an object.
#pragma once

#include <string>

#include "object/objectbase.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "tests/support/filetesting.h"

class XmlDocument {
 public:
  // Writes the object as the stable root "Root" and returns the file's text.
  std::string write(ObjectBase* object) {
    XmlWriter writer("Root");
    object->serialize(&writer, true, 0);
    TextFileStream stream(path().c_str(), FileStream::eModeWrite);
    writer.write(&stream);
    return TestFolder::readFile(path());
  }
  // Reads the file's root "Root" into the object (or a new one when null) and returns it.
  ObjectBase* read(ObjectBase* object) {
    TextFileStream stream(path().c_str(), FileStream::eModeRead);
    XmlReader reader;
    reader.parse(&stream);
    return reader.read(object, "Root");
  }
  // Reads the given text as the document.
  ObjectBase* read(ObjectBase* object, const std::string& text) {
    TestFolder::writeFile(path(), text);
    return read(object);
  }
  // The root's whole trace output while reading.
  std::string readTraces(ObjectBase* object, const std::string& text) {
    testing::internal::CaptureStderr();
    read(object, text);
    return testing::internal::GetCapturedStderr();
  }
  std::string readTraces(ObjectBase* object) {
    testing::internal::CaptureStderr();
    read(object);
    return testing::internal::GetCapturedStderr();
  }

  std::string path() const { return mFolder.path("doc.xml"); }

 private:
  TestFolder mFolder;
};

// The count of non-overlapping occurrences of a text.
inline int occurrences(const std::string& text, const std::string& pattern) {
  int count = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + pattern.size()))
    ++count;
  return count;
}
