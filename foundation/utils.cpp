#include "foundation/utils.h"

#include <cstring>

#include "foundation/autostring.h"
#include "foundation/vector.h"
#include "platform/filesystem.h"
#include "platform/resources.h"

namespace {

// CRC-32 polynomial 0x04C11DB7, most significant bit first: entry i is the register after
// shifting i, placed in the top byte, through eight steps. Built at compile time.
struct sCrcTable {
  u32 entry[256];
  constexpr sCrcTable() : entry() {
    for (u32 i = 0; i < 256; ++i) {
      u32 r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      entry[i] = r;
    }
  }
};
constexpr sCrcTable kCrcTable;
static_assert(kCrcTable.entry[1] == 0x04C11DB7u, "CRC table entry 1");
static_assert(kCrcTable.entry[255] == 0xB1F740B4u, "CRC table entry 255");

const char kIntermediateFolder[] = "intermediate/";
const char kNativeFolder[] = "native/";

// Mirrors the application's root path: the resources folder followed by "/".
bool getRootPath(char* text, std::size_t capacity) {
  if (!platform::getResourcesFolder(text, capacity - 1)) return false;
  std::strcat(text, "/");
  return true;
}

// Whether the name can be given as UTF-8 text: well-formed sequences only (no overlong
// forms, surrogates or values past U+10FFFF).
bool isUtf8(const unsigned char* s) {
  while (*s) {
    unsigned char c = *s;
    int extra;
    u32 value;
    if (c < 0x80) {
      ++s;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      value = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      value = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      value = c & 0x07u;
    } else {
      return false;
    }
    ++s;
    for (int i = 0; i < extra; ++i, ++s) {
      if ((*s & 0xC0) != 0x80) return false;
      value = (value << 6) | (*s & 0x3Fu);
    }
    if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (extra == 3 && (value < 0x10000 || value > 0x10FFFF))) {
      return false;
    }
  }
  return true;
}

void addFileInfo(const platform::sDirectoryEntry& entry, void* context) {
  Vector<Utils::FileInfo>& list = *static_cast<Vector<Utils::FileInfo>*>(context);
  Utils::FileInfo* info = new Utils::FileInfo();  // every field cleared
  // The name is converted into 255 bytes, not 256: at most 254 bytes of text and the NUL.
  const std::size_t length = std::strlen(entry.name);
  const bool converted =
      length < sizeof(info->name) - 1 && isUtf8(reinterpret_cast<const unsigned char*>(entry.name));
  if (converted) {
    std::memcpy(info->name, entry.name, length + 1);
    if (entry.isDirectory) {
      info->isDirectory = 1;
    } else {
      info->isDirectory = 0;
      info->dataSize = entry.size;
      info->year = static_cast<u16>(entry.year);
      info->month = static_cast<u8>(entry.month);
      info->day = static_cast<u8>(entry.day);
      info->hour = static_cast<u8>(entry.hour);
      info->minute = static_cast<u8>(entry.minute);
      info->second = static_cast<u8>(entry.second);
    }
  }
  // Also an entry whose name did not convert is listed, with an empty name.
  list.addLast(info);
}

}  // namespace

u32 Utils::hash(char const* text) {
  u32 r = 0xFFFFFFFFu;
  if (!text) return r;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    r = (r << 8) ^ kCrcTable.entry[(r >> 24) ^ *p];
  }
  return r;
}

char const* Utils::getPath(char const* path) {
  if (!path) return nullptr;
  char root[1024 + 1];
  if (!getRootPath(root, sizeof(root))) return nullptr;
  const char* inRoot = std::strstr(path, root);
  if (!inRoot) return nullptr;
  if (const char* folder = std::strstr(inRoot, kIntermediateFolder)) return folder;
  return std::strstr(inRoot, kNativeFolder);
}

char const* Utils::getFileName(char const* path) {
  if (!path) return nullptr;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char const* Utils::getFileExtension(char const* path) {
  if (!path) return nullptr;
  const char* dot = std::strchr(path, '.');
  return dot ? dot + 1 : nullptr;
}

bool Utils::isFileExist(char const* path) { return path && platform::fileExists(path); }

AutoString Utils::getResourcePath(char const* path) {
  if (!path) return AutoString::Null;
  // The folder name is expected at the start; its length is skipped wherever it was found.
  const char* rest = path;
  if (std::strstr(path, kIntermediateFolder)) {
    rest = path + sizeof(kIntermediateFolder) - 1;
  } else if (std::strstr(path, kNativeFolder)) {
    rest = path + sizeof(kNativeFolder) - 1;
  }
  const char* slash = std::strrchr(rest, '/');
  const char* dot = std::strchr(slash ? slash + 1 : rest, '.');
  if (!dot) return AutoString(rest);
  if (dot == rest) return AutoString::Null;
  return AutoString(rest).substr(0, static_cast<unsigned int>(dot - rest));
}

void Utils::getFileList(Vector<FileInfo>& list, char const* folder) {
  if (!folder) return;
  platform::listDirectory(folder, &addFileInfo, &list);
}
