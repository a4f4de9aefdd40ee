// Helpers of the resource tests: a small resource class in a native and an intermediate form
// with a real conversion between them, and a fixture that runs an application and the resource
// system over a fresh resources folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/application.h"
#include "engine/resourcebase.h"
#include "engine/resourcesystem.h"
#include "foundation/utils.h"
#include "object/stream.h"
#include "platform/resources.h"
#include "tests/support/filetesting.h"

// The native note: a binary file of the tag "NOTE" and one signed 32-bit value.
class NoteResource : public ResourceBase {
  QUORVEL_TYPEINFO(NoteResource, "ResourceBase")

 public:
  NoteResource() {
    setAttribute(eAttributeNative | eAttributeBinary);
    ++sAlive;
  }
  ~NoteResource() override { --sAlive; }

  bool load(Stream& stream) override;
  const char* getExtension() const override { return "note"; }
  const TypeInfo* getIntermediateType() const override;
  const char* getFilter() const override { return "note|Note"; }

  int mValue = 0;
  static inline int sAlive = 0;
};

// The intermediate note: a text file holding the value in decimal. A negative value cannot be
// converted: the conversion writes part of the native file and then fails.
class NoteTextResource : public ResourceBase {
  QUORVEL_TYPEINFO(NoteTextResource, "ResourceBase")

 public:
  NoteTextResource() {
    setAttribute(eAttributeIntermediate);
    ++sAlive;
  }
  ~NoteTextResource() override { --sAlive; }

  bool load(Stream& stream) override {
    TextStreamAccessor* text = stream.getTextAccessor();
    if (text == nullptr) return false;
    char line[1024] = {};
    text->read(line, 0);
    char* end = nullptr;
    mValue = static_cast<int>(std::strtol(line, &end, 10));
    if (end == line) return false;
    setPath(AutoString(stream.getPath()));
    return true;
  }
  bool convert(Stream& stream) override {
    BinaryStreamAccessor* binary = stream.getBinaryAccessor();
    if (binary == nullptr) return false;
    binary->write("NOTE", 4);
    if (mValue < 0) return false;
    return binary->write(&mValue, sizeof(mValue)) == sizeof(mValue);
  }
  // The value in decimal; answers false while sSaveFails is set, after writing part of it.
  bool save(Stream& stream) override {
    TextStreamAccessor* text = stream.getTextAccessor();
    if (text == nullptr) return false;
    const std::string line = std::to_string(mValue) + "\n";
    if (sSaveFails) {
      text->write(line.c_str(), 1);
      return false;
    }
    return text->write(line.c_str(), 0) == line.size();
  }
  const char* getExtension() const override { return "note.txt"; }
  const TypeInfo* getNativeType() const override { return NoteResource::getStaticTypeInfo(); }

  int mValue = 0;
  static inline int sAlive = 0;
  static inline bool sSaveFails = false;
};

inline bool NoteResource::load(Stream& stream) {
  BinaryStreamAccessor* binary = stream.getBinaryAccessor();
  if (binary == nullptr) return false;
  char tag[4];
  if (binary->read(tag, 4) != 4 || std::memcmp(tag, "NOTE", 4) != 0) return false;
  if (binary->read(&mValue, sizeof(mValue)) != sizeof(mValue)) return false;
  setPath(AutoString(stream.getPath()));
  return true;
}

inline const TypeInfo* NoteResource::getIntermediateType() const {
  return NoteTextResource::getStaticTypeInfo();
}

// Another class of resource, for the class checks. Its extension can be made the note's, so
// that two classes share one path.
class SketchResource : public ResourceBase {
  QUORVEL_TYPEINFO(SketchResource, "ResourceBase")

 public:
  SketchResource() { setAttribute(eAttributeNative | eAttributeBinary); }
  const char* getExtension() const override { return sExtension; }
  static inline const char* sExtension = "sketch";
};

class ResourceTestApplication : public Application {
 public:
  ResourceTestApplication() : Application(&kInitializer) {}
  void setup() override {}
  void update(float) override {}

  static inline const Application::sInitializer kInitializer = {"Quorvel", 320, 240, 60, 20, 240};
};

// An application and the resource system over a fresh resources folder (with its
// "intermediate" and "native" trees) that lies at the given place below a temporary folder.
class ResourceFixture : public testing::Test {
 protected:
  explicit ResourceFixture(const char* rootBelowTemp = "resources") {
    mRoot = mFolder.path(rootBelowTemp);
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  void SetUp() override {
    testing::internal::CaptureStderr();
    mpApplication = new ResourceTestApplication;
    mpSystem = ResourceSystem::create();
    mStartTraces = testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    if (ResourceSystem::getInstance() != nullptr) mpSystem->destroy();
    delete mpApplication;
    platform::setResourcesFolderForTesting(nullptr);
  }

  std::string intermediatePath(const std::string& file) const {
    return mRoot + "/intermediate/" + file;
  }
  std::string nativePath(const std::string& file) const { return mRoot + "/native/" + file; }
  // Sub-folders of the name are made as needed.
  void writeText(const std::string& name, int value) const {
    makeParent(intermediatePath(name));
    TestFolder::writeFile(intermediatePath(name + ".note.txt"), std::to_string(value) + "\n");
  }
  void writeNative(const std::string& name, int value) const {
    makeParent(nativePath(name));
    std::string content = "NOTE";
    content.append(reinterpret_cast<const char*>(&value), sizeof(value));
    TestFolder::writeFile(nativePath(name + ".note"), content);
  }
  static void makeParent(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  }
  static std::string nativeContent(int value) {
    std::string content = "NOTE";
    content.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return content;
  }

  NoteResource* note(const char* name) { return mpSystem->createResource<NoteResource>(name); }
  NoteTextResource* noteText(const char* name) {
    return mpSystem->createResource<NoteTextResource>(name);
  }

  // The trace lines about resources, one per line, in order.
  static std::string resourceLines(const std::string& traces) {
    std::istringstream in(traces);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
      if (line.find("Resource") != std::string::npos) out += line + "\n";
    }
    return out;
  }

  TestFolder mFolder;
  std::string mRoot;
  ResourceTestApplication* mpApplication = nullptr;
  ResourceSystem* mpSystem = nullptr;
  std::string mStartTraces;
};
