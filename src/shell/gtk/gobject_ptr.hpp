// Owning pointer for a GObject reference held by a C++ object or container.
// g_autoptr ties a reference to a scope and cannot be a member; for a local,
// prefer g_autoptr, and g_steal_pointer to hand the reference on.
#pragma once

#include <glib-object.h>

#include <memory>

namespace shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace shell::gtk
