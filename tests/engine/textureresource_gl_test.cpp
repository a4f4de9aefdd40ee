// The texture resources with OpenGL: each loader makes a texture of its image, the TGA and BMP
// forms write "tex" files that load back to the same texels, and the resource system makes a
// missing or damaged "tex" file from the TGA file of the same name. Runs on SDL's offscreen
// driver, over a fresh resources folder holding copies of the committed images.
#include "engine/textureresource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "foundation/allocator.h"
#include "object/stream.h"
#include "platform/gl.h"
#include "tests/engine/textureresource_images.h"
#include "tests/support/resourcetesting.h"

namespace {

using namespace texture_images;

// Only read from: the tests work on copies in their own folder, so they can write and damage files
// freely.
const std::string kCommittedImages = std::string(QUORVEL_SOURCE_DIR) + "/resources/intermediate/";

// Adds a render system and a temporary allocator of its own to the resource fixture. Between
// SetUp() and TearDown() one frame is open, so textures released by a test stay readable until
// TearDown() replays that frame and sweeps them.
class TextureResourceTest : public ResourceFixture {
 protected:
  void SetUp() override {
    // Has to be set before SDL starts its video driver. The last argument replaces a value already
    // in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ResourceFixture::SetUp();
    // Every buffer of a load comes from here and must be back once the load is over.
    mpTemp = new GPAllocator(16u << 20, "Temp", nullptr, 32, true);
    mpApplication->setTempAllocator(mpTemp);
    // Measured before the first load. Tests compare with it at their end to show that a load gave
    // back its buffers, also when it failed.
    mTempIdle = mpTemp->getUsedSize();
    testing::internal::CaptureStderr();
    mpRender = RenderSystem::create();
    // Opens the frame that TearDown() closes.
    mpRender->preprocess();
    testing::internal::GetCapturedStderr();
    for (const char* image : {"gradient.tga", "palette.bmp"}) {
      // Without further options copy_file() throws if the target exists, so this relies on the
      // folder being fresh.
      std::filesystem::copy_file(kCommittedImages + image, intermediatePath(image));
    }
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    // The sweep after the replay deletes the textures the test released.
    mpRender->postprocess();
    // The replay has to come before destroy(): textures that were released but not swept would
    // still be in the list. One that a test forgot to release shows up in the check below.
    mpRender->executeCommand();
    EXPECT_TRUE(mpRender->getTextureList().empty());
    mpRender->destroy();
    ResourceFixture::TearDown();
    testing::internal::GetCapturedStderr();
    // Its leak check stops the test when a load kept a block.
    delete mpTemp;
    // The fixture's allocator is gone, so work memory goes back to the one of the test environment
    // instead of keeping a dangling pointer.
    WorkMemory::setAllocator(FileFormsEnvironment::getTemp());
  }

  // The texels of a texture as OpenGL holds them, rows from t = 0.
  static Pixels texels(Texture* texture) {
    // Four bytes per texel make each row a multiple of 4 bytes, so OpenGL's default pack alignment
    // adds no padding and the rows lie end to end.
    Pixels out(texture->getWidth() * texture->getHeight() * 4);
    texture->bind();
    glGetTexImage(GL_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // Leaves the rectangle target disabled, so that reading a texture does not change how later
    // drawing is textured.
    glDisable(GL_TEXTURE_RECTANGLE_EXT);
    return out;
  }

  // Loads straight from a file, as the resource system does with a fresh instance.
  template <class T>
  static T* loadFile(std::string const& path, bool* loaded) {
    // The caller gets the resource even when the load fails, because tests look at its state
    // afterwards. It holds a reference that has to be released in both cases; only *loaded tells
    // them apart.
    T* resource = new T;
    BinaryFileStream stream(path.c_str(), FileStream::eModeRead);
    *loaded = resource->load(stream);
    return resource;
  }

  void writeIntermediate(std::string const& file, std::string const& content) const {
    TestFolder::writeFile(intermediatePath(file), content);
  }

  // The traces without those of native files that do not exist yet (the text and the path).
  static std::string withoutOpenErrors(std::string traces) {
    // Each such trace is this text followed by a line with the path. The text has 43 characters,
    // so for a match at 0 and a path of 20 characters pathEnd is 63 and 64 characters go,
    // including the line break. A path without a line break is erased to the end. Every turn
    // removes a match, so the loop ends.
    const std::string openError = "File open error.\nNo such file or directory\n";
    for (size_t at; (at = traces.find(openError)) != std::string::npos;) {
      const size_t pathEnd = traces.find('\n', at + openError.size());
      traces.erase(at, pathEnd == std::string::npos ? std::string::npos : pathEnd + 1 - at);
    }
    return traces;
  }

  // Owned by the fixture and deleted only after the render and resource systems are torn down.
  GPAllocator* mpTemp = nullptr;
  unsigned int mTempIdle = 0;  // the allocator's own bookkeeping
  RenderSystem* mpRender = nullptr;
};

// Looks the classes up by name and extension and then asks an instance without an image. Such an
// instance has no texture and size 0, and the getters must cope with that.
TEST_F(TextureResourceTest, ClassesNameTheirFilesAndForms) {
  struct Case {
    const char* name;
    const char* base;
    const char* extension;
    const char* filter;
    unsigned int attribute;
  };
  const Case kCases[] = {
      {"TextureResource", "ResourceBase", "tex", "tex|Texture", 2},
      {"TextureResourceTGA", "TextureResource", "tga", "tga|Targa", 5},
      {"TextureResourceBMP", "TextureResource", "bmp", "bmp|Bitmap", 5},
  };
  for (const Case& c : kCases) {
    const TypeInfo* type = TypeInfo::find(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->getBase()->getName(), c.base);
    EXPECT_EQ(type->getAttribute(), 0u) << c.name;
    // This is how a file extension leads back to its class, so two classes must not share one.
    EXPECT_EQ(mpSystem->getTypeInfoByExtension(c.extension), type) << c.name;
    TextureResource* resource = static_cast<TextureResource*>(type->newInstance());
    ASSERT_NE(resource, nullptr) << c.name;
    EXPECT_STREQ(resource->getExtension(), c.extension);
    EXPECT_STREQ(resource->getFilter(), c.filter);
    EXPECT_EQ(resource->getAttribute(), c.attribute) << c.name;
    // The intermediate forms answer as the native one does.
    EXPECT_EQ(resource->getIntermediateType(), TextureResourceTGA::getStaticTypeInfo()) << c.name;
    EXPECT_EQ(resource->getExtraIntermediateType(0), TextureResourceBMP::getStaticTypeInfo())
        << c.name;
    // Extra forms are asked for by index, and null marks the end.
    EXPECT_EQ(resource->getExtraIntermediateType(1), nullptr) << c.name;
    EXPECT_EQ(resource->getNativeType(), nullptr) << c.name;
    EXPECT_EQ(resource->getTexture(), nullptr) << c.name;
    EXPECT_EQ(resource->getWidth(), 0u);
    EXPECT_EQ(resource->getHeight(), 0u);
    resource->release();
  }
}

TEST_F(TextureResourceTest, TheCommittedImagesLoadAsTexturesOfTheirPixels) {
  bool loaded = false;
  // Loaded directly through a stream, without the resource system, so only the loader is tested
  // here.
  TextureResourceTGA* tga = loadFile<TextureResourceTGA>(intermediatePath("gradient.tga"), &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(tga->getTexture(), nullptr);
  EXPECT_EQ(tga->getWidth(), kGradientWidth);
  EXPECT_EQ(tga->getHeight(), kGradientHeight);
  EXPECT_EQ(tga->getTexture()->getWidth(), kGradientWidth);
  EXPECT_FALSE(tga->getTexture()->isRenderTarget());
  EXPECT_EQ(texels(tga->getTexture()), gradientPixels());
  // The path is kept relative to the resources folder, although the stream was opened with the
  // full path.
  EXPECT_STREQ(tga->getPath().c_str(), "intermediate/gradient.tga");
  tga->release();

  TextureResourceBMP* bmp = loadFile<TextureResourceBMP>(intermediatePath("palette.bmp"), &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(bmp->getWidth(), kPaletteWidth);
  EXPECT_EQ(bmp->getHeight(), kPaletteHeight);
  EXPECT_EQ(texels(bmp->getTexture()), palettePixels());
  EXPECT_STREQ(bmp->getPath().c_str(), "intermediate/palette.bmp");
  bmp->release();
  // Both loads are over and their resources released, so any difference is a buffer that was kept.
  EXPECT_EQ(mpTemp->getUsedSize(), mTempIdle);
}

TEST_F(TextureResourceTest, AConvertedTGAWritesATexFileThatLoadsToTheSameTexels) {
  bool loaded = false;
  TextureResourceTGA* tga = loadFile<TextureResourceTGA>(intermediatePath("gradient.tga"), &loaded);
  ASSERT_TRUE(loaded);
  {
    // The block ends the stream before the file is read back. close() is called by hand because
    // its result says whether the write succeeded.
    BinaryFileStream stream(nativePath("gradient.tex").c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(tga->convert(stream));
    EXPECT_TRUE(stream.close());
  }
  const std::string file = TestFolder::readFile(nativePath("gradient.tex"));
  // 12 bytes of header and 64 * 32 * 4 = 8192 bytes of texels.
  ASSERT_EQ(file.size(), 12u + 8192u);
  // The header is 4 bytes of mark, 4 of version and 2 each for width and height, 12 in all.
  // Changing this layout makes existing native files unreadable unless the version changes with
  // it.
  std::string header = "TEX ";
  putU32(header, 1);
  putU16(header, 64);
  putU16(header, 32);
  EXPECT_EQ(file.substr(0, 12), header);
  const Pixels expected = gradientPixels();
  // The texels follow the header unchanged, in the row order in which OpenGL holds them.
  EXPECT_EQ(Pixels(file.begin() + 12, file.end()), expected);

  TextureResource* tex = loadFile<TextureResource>(nativePath("gradient.tex"), &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(tex->getWidth(), 64u);
  EXPECT_EQ(tex->getHeight(), 32u);
  // Compares what OpenGL holds for both, which covers the whole way from image to file and back.
  EXPECT_EQ(texels(tex->getTexture()), texels(tga->getTexture()));
  EXPECT_STREQ(tex->getPath().c_str(), "native/gradient.tex");
  tex->release();

  // The BMP form writes the same layout.
  TextureResourceBMP* bmp = loadFile<TextureResourceBMP>(intermediatePath("palette.bmp"), &loaded);
  ASSERT_TRUE(loaded);
  {
    BinaryFileStream stream(nativePath("palette.tex").c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(bmp->convert(stream));
  }
  const std::string bmpFile = TestFolder::readFile(nativePath("palette.tex"));
  // 9 * 3 * 4 = 108 bytes of texels after the header, 120 in all.
  ASSERT_EQ(bmpFile.size(), 12u + 9u * 3u * 4u);
  const Pixels palette = palettePixels();
  EXPECT_EQ(Pixels(bmpFile.begin() + 12, bmpFile.end()), palette);
  bmp->release();
  tga->release();
}

TEST_F(TextureResourceTest, ConversionNeedsABinaryStreamAndALoadedImage) {
  TextureResourceTGA* empty = new TextureResourceTGA;
  {
    BinaryFileStream stream(nativePath("empty.tex").c_str(), FileStream::eModeWrite);
    // Nothing was loaded, so there is no image to write. An image of size 0 is a different matter
    // and does convert, as EmptyImagesMakeEmptyTextures shows.
    EXPECT_FALSE(empty->convert(stream));
    // Gives the write up, so that no file is left under the native name; the checks at the end
    // depend on it.
    stream.discard();
  }
  empty->release();
  bool loaded = false;
  TextureResourceTGA* tga = loadFile<TextureResourceTGA>(intermediatePath("gradient.tga"), &loaded);
  ASSERT_TRUE(loaded);
  {
    TextFileStream stream(nativePath("text.tex").c_str(), FileStream::eModeWrite);
    // The image is fine here; only the kind of stream is wrong.
    EXPECT_FALSE(tga->convert(stream));
    stream.discard();
  }
  tga->release();
  EXPECT_FALSE(std::filesystem::exists(nativePath("empty.tex")));
  EXPECT_FALSE(std::filesystem::exists(nativePath("text.tex")));
}

TEST_F(TextureResourceTest, AMissingOrDamagedTexFileIsMadeFromTheTGA) {
  testing::internal::CaptureStderr();
  // There is no native file yet, so the resource system loads the TGA file, converts it to a "tex"
  // file and gives back a resource of the native class.
  TextureResource* texture = mpSystem->createResource<TextureResource>("gradient");
  std::string traces = testing::internal::GetCapturedStderr();
  ASSERT_NE(texture, nullptr) << traces;
  EXPECT_EQ(texture->getTypeInfo(), TextureResource::getStaticTypeInfo());
  EXPECT_EQ(resourceLines(traces),
            "Resource " + intermediatePath("gradient.tga") + " loading success.\n");
  EXPECT_STREQ(texture->getPath().c_str(), "native/gradient.tex");
  EXPECT_EQ(texels(texture->getTexture()), gradientPixels());
  EXPECT_EQ(std::filesystem::file_size(nativePath("gradient.tex")), 12u + 8192u);
  // The TGA resource made only for the conversion is gone; the texture is shared.
  EXPECT_EQ(mpSystem->getResourceNum(), 1u);
  TextureResource* again = mpSystem->createResource<TextureResource>("gradient");
  // While a reference is held, the same name gives the same object, and each createResource()
  // needs its own release.
  EXPECT_EQ(again, texture);
  again->release();
  // The last reference has to go before the cases below. A resource still held would be shared
  // again, and the damaged file would never be read.
  texture->release();

  // A native file of another version (and one cut short) is made again.
  struct Case {
    const char* what;
    u32 version;
    u32 cut;
  };
  // The first file is complete but has another version; the second has the right version but 8191
  // of its 8192 texel bytes.
  const Case kCases[] = {{"version 2", 2, 0}, {"cut short", 1, 1}};
  for (const Case& c : kCases) {
    std::string damaged = "TEX ";
    putU32(damaged, c.version);
    putU16(damaged, 64);
    putU16(damaged, 32);
    // The filler differs from the gradient, so the comparison of texels fails if the damaged file
    // is used as it is.
    damaged += std::string(8192 - c.cut, '\x11');
    TestFolder::writeFile(nativePath("gradient.tex"), damaged);
    testing::internal::CaptureStderr();
    texture = mpSystem->createResource<TextureResource>("gradient");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(texture, nullptr) << c.what;
    EXPECT_EQ(texels(texture->getTexture()), gradientPixels()) << c.what;
    // Byte 4 is the lowest byte of the version. It is 1 again, which shows for the first case that
    // the file on disk was replaced too.
    EXPECT_EQ(TestFolder::readFile(nativePath("gradient.tex")).substr(4, 1), std::string(1, '\1'))
        << c.what;
    // Without this the next case would get the resource of this one back.
    texture->release();
  }
  EXPECT_EQ(mpTemp->getUsedSize(), mTempIdle);
}

TEST_F(TextureResourceTest, TheIntermediateFormsLoadByName) {
  testing::internal::CaptureStderr();
  TextureResourceBMP* bmp = mpSystem->createResource<TextureResourceBMP>("palette");
  TextureResourceTGA* tga = mpSystem->createResource<TextureResourceTGA>("gradient");
  // Only the TGA file makes a native one.
  TextureResource* fromBMP = mpSystem->createResource<TextureResource>("palette");
  testing::internal::GetCapturedStderr();
  ASSERT_NE(bmp, nullptr);
  ASSERT_NE(tga, nullptr);
  EXPECT_EQ(fromBMP, nullptr);
  EXPECT_STREQ(bmp->getPath().c_str(), "intermediate/palette.bmp");
  EXPECT_EQ(texels(bmp->getTexture()), palettePixels());
  EXPECT_EQ(texels(tga->getTexture()), gradientPixels());
  bmp->release();
  tga->release();
}

// Each image has one thing wrong, so each trace belongs to a single check. A refused image must
// leave no resource, no native file and no buffer behind.
TEST_F(TextureResourceTest, RefusedImagesGiveNoResourceTheirTraceAndNoNativeFile) {
  sTGAHeader bits24;
  bits24.width = 1;
  bits24.height = 1;
  bits24.bits = 24;
  // The headers are copied from one another and changed step by step. This one goes back to 32
  // bits, so that the depth check passes and the image type is what refuses it.
  sTGAHeader rle = bits24;
  rle.bits = 32;
  rle.imageType = 10;
  // A supported type again, but 512 * 1 texels need 2048 bytes and the file has only 4.
  sTGAHeader cut = rle;
  cut.imageType = 2;
  cut.width = 512;
  sBMPHeader compressed;
  compressed.width = 1;
  compressed.height = 1;
  compressed.compression = 1;
  writeIntermediate("rgb.tga", makeTGA(bits24, bytes({1, 2, 3})));
  writeIntermediate("rle.tga", makeTGA(rle, bytes({1, 2, 3, 4})));
  writeIntermediate("cut.tga", makeTGA(cut, bytes({1, 2, 3, 4})));
  writeIntermediate("rle.bmp", makeBMP(compressed, "", bytes({1, 2, 3, 0})));
  // Six bytes without a bitmap's signature, so the file is refused as no bitmap at all.
  writeIntermediate("none.bmp", "GIF89a");

  struct Case {
    const char* name;
    const TypeInfo* type;
    const char* extension;
    const char* trace;
  };
  // The name "rle" stands for both a TGA and a BMP file; the type decides which one is read.
  const Case kCases[] = {
      {"rgb", TextureResource::getStaticTypeInfo(), "tga", "TextureTGA : Only support 32bits.\n"},
      {"rle", TextureResource::getStaticTypeInfo(), "tga", "TextureTGA : No support format.\n"},
      {"cut", TextureResource::getStaticTypeInfo(), "tga", "TextureTGA : Broken file.\n"},
      {"rle", TextureResourceBMP::getStaticTypeInfo(), "bmp",
       "TextureResourceBMP : Could not read compression bitmap.\n"},
      {"none", TextureResourceBMP::getStaticTypeInfo(), "bmp", "TextureResourceBMP : No bitmap.\n"},
  };
  for (const Case& c : kCases) {
    testing::internal::CaptureStderr();
    ResourceBase* resource = mpSystem->createResource(c.name, c.type);
    // Asking for the native form first tries a "tex" file that does not exist. That trace is
    // expected and not part of the comparison.
    const std::string traces = withoutOpenErrors(testing::internal::GetCapturedStderr());
    EXPECT_EQ(resource, nullptr) << c.name;
    const std::string source = intermediatePath(std::string(c.name) + "." + c.extension);
    EXPECT_EQ(traces, std::string(c.trace) + "Resource " + source + " loading fail.\n") << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(mRoot + "/native"));
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
  EXPECT_EQ(mpTemp->getUsedSize(), mTempIdle);
}

// Loads three files into one resource: a good one, a refused one and another good one. The texture
// may be exchanged only after the new image has been accepted.
TEST_F(TextureResourceTest, AFailedLoadKeepsTheTextureAndAReloadReplacesIt) {
  bool loaded = false;
  TextureResourceTGA* tga = loadFile<TextureResourceTGA>(intermediatePath("gradient.tga"), &loaded);
  ASSERT_TRUE(loaded);
  Texture* first = tga->getTexture();

  sTGAHeader rle;
  rle.width = 1;
  rle.height = 1;
  rle.imageType = 10;
  writeIntermediate("rle.tga", makeTGA(rle, bytes({1, 2, 3, 4})));
  testing::internal::CaptureStderr();
  {
    BinaryFileStream stream(intermediatePath("rle.tga").c_str(), FileStream::eModeRead);
    // The same resource that already holds the gradient, not a fresh one.
    EXPECT_FALSE(tga->load(stream));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TextureTGA : No support format.\n");
  EXPECT_EQ(tga->getTexture(), first);
  EXPECT_EQ(tga->getWidth(), 64u);

  sTGAHeader small;
  small.width = 1;
  small.height = 1;
  writeIntermediate("small.tga", makeTGA(small, bytes({1, 2, 3, 4})));
  {
    BinaryFileStream stream(intermediatePath("small.tga").c_str(), FileStream::eModeRead);
    EXPECT_TRUE(tga->load(stream));
  }
  // The addresses must differ: the old texture is deleted only in a later sweep, so its memory
  // cannot have been reused. For the same reason it can still be asked whether it has ended.
  ASSERT_NE(tga->getTexture(), first);
  EXPECT_TRUE(first->isEnded());
  EXPECT_EQ(tga->getWidth(), 1u);
  EXPECT_EQ(tga->getHeight(), 1u);
  // The file stores blue, green, red, alpha as 1, 2, 3, 4, so red and blue change places in the
  // texel.
  EXPECT_EQ(texels(tga->getTexture()), (Pixels{3, 2, 1, 4}));
  // The resource keeps the path it was first named by.
  EXPECT_STREQ(tga->getPath().c_str(), "intermediate/gradient.tga");
  {
    // The converted file is the new image.
    BinaryFileStream stream(nativePath("small.tex").c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(tga->convert(stream));
  }
  // 12 bytes of header and a single texel of 4 bytes. The old image would have given 8204.
  EXPECT_EQ(TestFolder::readFile(nativePath("small.tex")).size(), 16u);
  tga->release();
}

TEST_F(TextureResourceTest, ALoadedTextureGoesWithItsResource) {
  bool loaded = false;
  TextureResource* tga = loadFile<TextureResourceTGA>(intermediatePath("gradient.tga"), &loaded);
  ASSERT_TRUE(loaded);
  Texture* texture = tga->getTexture();
  // The resource holds the only reference, so releasing the resource is enough to end the texture.
  EXPECT_EQ(texture->getRef(), 1);
  EXPECT_EQ(mpRender->getTextureList().size(), 1u);
  tga->release();
  // Ended but not yet deleted, as no frame has been replayed since the load, so the pointer can
  // still be read.
  EXPECT_TRUE(texture->isEnded());
  // TearDown's frame sweeps it.
}

// An image without pixels is a texture of its size, not a failure of the texture's creation.
TEST_F(TextureResourceTest, EmptyImagesMakeEmptyTextures) {
  struct Case {
    const char* file;
    std::string content;
    u32 width;
    u32 height;
  };
  // Makes a header with the given size and no texel bytes, which is complete as long as one side
  // is 0.
  auto tga = [](u16 width, u16 height) {
    sTGAHeader header;
    header.width = width;
    header.height = height;
    return makeTGA(header, "");
  };
  // The height is signed, because a BMP marks rows stored from the top by a negative one. The case
  // with -4 has to come out as height 4.
  auto bmp = [](s32 width, s32 height) {
    sBMPHeader header;
    header.width = width;
    header.height = height;
    return makeBMP(header, "", "");
  };
  // A native header for a texture of 0 by 7, with nothing after it.
  std::string tex = "TEX ";
  putU32(tex, 1);
  putU16(tex, 0);
  putU16(tex, 7);
  const Case kCases[] = {
      {"empty.tga", tga(0, 0), 0, 0}, {"flat.tga", tga(5, 0), 5, 0}, {"thin.tga", tga(0, 5), 0, 5},
      {"empty.bmp", bmp(0, 0), 0, 0}, {"flat.bmp", bmp(3, 0), 3, 0}, {"thin.bmp", bmp(0, -4), 0, 4},
      {"thin.tex", tex, 0, 7},
  };
  for (const Case& c : kCases) {
    writeIntermediate(c.file, c.content);
    bool loaded = false;
    const std::string path = intermediatePath(c.file);
    TextureResource* resource = nullptr;
    // The last letter of the path tells the extensions apart: 'a' for tga, 'p' for bmp and 'x' for
    // tex. A new extension in the table needs a letter of its own.
    switch (path.back()) {
      case 'a':
        resource = loadFile<TextureResourceTGA>(path, &loaded);
        break;
      case 'p':
        resource = loadFile<TextureResourceBMP>(path, &loaded);
        break;
      default:
        resource = loadFile<TextureResource>(path, &loaded);
        break;
    }
    EXPECT_TRUE(loaded) << c.file;
    ASSERT_NE(resource->getTexture(), nullptr) << c.file;
    EXPECT_EQ(resource->getWidth(), c.width) << c.file;
    EXPECT_EQ(resource->getHeight(), c.height) << c.file;
    EXPECT_EQ(resource->getTexture()->getWidth(), c.width) << c.file;
    if (path.back() != 'x') {
      // Its native file is the header alone.
      BinaryFileStream stream(nativePath("empty.tex").c_str(), FileStream::eModeWrite);
      // Converting has to succeed with no texels to write, so the check for a loaded image cannot
      // rest on its size.
      EXPECT_TRUE(resource->convert(stream)) << c.file;
      EXPECT_TRUE(stream.close());
      EXPECT_EQ(TestFolder::readFile(nativePath("empty.tex")).size(), 12u) << c.file;
    }
    resource->release();
  }
  EXPECT_EQ(mpTemp->getUsedSize(), mTempIdle);
}

// The whole file is read into the temporary allocator: a file larger than it can hold is
// refused before its header is looked at.
TEST_F(TextureResourceTest, AFileTheTemporaryAllocatorCannotHoldIsNotLoaded) {
  sTGAHeader header;
  header.width = 1;
  header.height = 1;
  // A valid image of one texel followed by 17 MiB of zeros, more than the 16 MiB of the fixture's
  // allocator. Only the size can be the reason for the refusal.
  const std::string file = makeTGA(header, bytes({1, 2, 3, 4})) + std::string(17u << 20, '\0');
  writeIntermediate("large.tga", file);
  testing::internal::CaptureStderr();
  // Starts as true, so the check below passes only if the load really wrote false.
  bool loaded = true;
  TextureResourceTGA* tga = loadFile<TextureResourceTGA>(intermediatePath("large.tga"), &loaded);
  const std::string traces = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(tga->getTexture(), nullptr);
  // No trace of the TGA loader means that it never got to judge the header.
  EXPECT_EQ(traces.find("TextureTGA"), std::string::npos) << traces;
  // The trace names the size of the complete file, which shows that it is asked for in one block.
  EXPECT_NE(traces.find("Heap allocation failed.(Temp:size = " + std::to_string(file.size()) + ")"),
            std::string::npos)
      << traces;
  tga->release();
  // The allocation that failed must not count as used.
  EXPECT_EQ(mpTemp->getUsedSize(), mTempIdle);
}

}  // namespace
