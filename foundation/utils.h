// Shared helpers: the name hash under which types, properties, controls, priority groups and
// resources are registered and stored, the cutting of resource paths into folder, name and
// extension, and the folder listing behind the file dialog.
#pragma once

#include "foundation/types.h"

class AutoString;
class ControlBase;
class UIBase;
template <typename T>
class Vector;

class Utils {
 public:
  // One entry of a folder listing; made with the global new, owned by the receiver of the list.
  struct FileInfo {
    char name[256];  // UTF-8, at most 254 bytes of text; empty when the name did not convert
    u8 isDirectory;  // 1 for a folder; a folder has nothing filled but name and this flag
    u64 dataSize;    // bytes
    u16 year;        // modification date and time in the system time zone
    u8 month;
    u8 day;
    u8 hour;
    u8 minute;
    u8 second;
  };

  // CRC-32/MPEG-2 of the bytes up to the NUL; null and "" give 0xFFFFFFFF. Stored in native
  // resource files, so the values must never change.
  static u32 hash(char const* text);

  // The part of a full path from "intermediate/" (else "native/") on, searched behind the
  // application's root path; null when the path is not under the root or holds neither.
  static char const* getPath(char const* path);
  // Behind the last "/", or the whole path.
  static char const* getFileName(char const* path);
  // Behind the first "." of the whole text (so "a.seq.xml" gives "seq.xml"); null without one.
  static char const* getFileExtension(char const* path);
  // A folder counts as existing.
  static bool isFileExist(char const* path);
  // A root-relative resource file path without its folder name and extension:
  // "intermediate/anim/walk.asq.xml" and "native/anim/walk.asq" both give "anim/walk".
  static AutoString getResourcePath(char const* path);

  // Appends one new entry per item of the folder ("." and ".." left out), in byte order of
  // the names; the list is not cleared first. An unreadable folder leaves it unchanged.
  static void getFileList(Vector<FileInfo>& list, char const* folder);

  // A new inspector widget for one control descriptor (owned by the caller), or null when no
  // editor is registered for it. Defined with the editor factory in object/upcalls.h, whose
  // makers the editors register.
  static UIBase* makeUIFromControl(ControlBase* control);
};
