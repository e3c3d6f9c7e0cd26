/*
 * Reads string texts by id, giving an empty text for unknown ids; resource ids reach the current
 * application's library.
 */
#include "resource_library.h"

#include "application.h"

IString IResourceLibrary::loadString(unsigned long id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? IString() : it->second;
}

IResourceLibrary& IResourceId::resourceLibrary() const { return IApplication::current().userResourceLibrary(); }
