// The generic tool: shows any resource through the inspector editors of its makeUIList. The
// tool registry falls back to it for a resource type that no tool class edits.
#pragma once

#include "editors/toolbase.h"

class ResourceViewerWindow : public ToolBase {
  QUORVEL_TYPEINFO(ResourceViewerWindow, "ToolBase")

 public:
  ResourceViewerWindow();
  // Releases the resource.
  ~ResourceViewerWindow() override;

  // The clients become the resource's inspector editors and the title its file name; null
  // leaves no clients and the title "ResourceViewer". Holds one reference on the resource.
  void setResource(ResourceBase* resource);
  ResourceBase* getResource() const { return mpResource; }

  // With a resource, "Resource" of the resource's own class; without, nothing.
  void makePropertyList(PropertyList& list) override;

 private:
  ResourceBase* mpResource;
};
