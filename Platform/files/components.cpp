#include "Platform/files/components.h"

#include <dlfcn.h>

#include "Common/byte_codec.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace quorix::platform {

std::string componentPath(std::string_view name) {
  if (!isSafePathElement(name)) return {};
  return joinPath(joinPath(systemDirectory(), "components"), std::string(name) + ".so");
}

std::string componentDataFolder(std::string_view name) {
  if (!isSafePathElement(name)) return {};
  return joinPath(joinPath(dataRoot(), "components"), name);
}

bool isComponentRegistered(std::string_view name) {
  const std::string path = componentPath(name);
  return !path.empty() && pathKind(path) == PathKind::File;
}

LoadedComponent::~LoadedComponent() { unload(); }

void LoadedComponent::unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
}

ComponentStatus LoadedComponent::load(std::string_view name, const char* entrySymbol) {
  if (!isComponentRegistered(name)) return {ComponentCode::NotRegistered, "The component is not registered."};
  return loadPath(componentPath(name), entrySymbol);
}

ComponentStatus LoadedComponent::loadPath(const std::string& path, const char* entrySymbol) {
  unload();
  // RTLD_LOCAL keeps the component's own symbols out of the program's.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    return {ComponentCode::LoadFailed, why != nullptr ? why : "the object cannot be loaded"};
  }
  entry_ = ::dlsym(handle_, entrySymbol);
  if (entry_ == nullptr) {
    unload();
    return {ComponentCode::EntryMissing, std::string("The object has no ") + entrySymbol + "."};
  }
  return {};
}

}  // namespace quorix::platform
