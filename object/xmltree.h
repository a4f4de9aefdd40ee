// The linking step the XML reader's and writer's tag trees share.
#pragma once

// Appends a tag behind the children of parent, or behind the top-level tags when parent is null.
template <typename Tag>
void appendTag(Tag* tag, Tag* parent, Tag*& firstRoot, Tag*& lastRoot) {
  tag->parent = parent;
  Tag*& first = parent != nullptr ? parent->firstChild : firstRoot;
  Tag*& last = parent != nullptr ? parent->lastChild : lastRoot;
  if (last != nullptr) {
    last->next = tag;
  } else {
    first = tag;
  }
  last = tag;
}
