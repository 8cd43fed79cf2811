// Components: shared objects that a program creates by a registered name
// (such as "Orvane.Daybook") rather than linking them. A component is
// registered while <system directory>/components/<name>.so exists (the
// installer puts a link to the built object there); creating one loads that
// object and looks up its entry function. Each component keeps its data in
// <data root>/components/<name>/, a folder the loader names for it.
//
// A name that is not a single safe path element is never looked up.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform {

enum class ComponentCode {
  Ok,
  NotRegistered,  // no object is registered under the name
  LoadFailed,     // the object exists but cannot be loaded (reason says why)
  EntryMissing,   // the object loads but lacks the entry function
};

struct ComponentStatus {
  ComponentCode code = ComponentCode::Ok;
  std::string reason;  // the loader's text for a failure
  bool ok() const { return code == ComponentCode::Ok; }
};

// Where a component's object is registered, and the folder of its data.
// Empty for an unsafe name.
std::string componentPath(std::string_view name);
std::string componentDataFolder(std::string_view name);
bool isComponentRegistered(std::string_view name);

// One loaded component object; unloads it when destroyed. Loading the same
// object twice shares it (the loader counts its users).
class LoadedComponent {
 public:
  LoadedComponent() = default;
  ~LoadedComponent();
  LoadedComponent(const LoadedComponent&) = delete;
  LoadedComponent& operator=(const LoadedComponent&) = delete;

  // Loads the object registered as name and finds entrySymbol in it. On
  // failure nothing stays loaded.
  ComponentStatus load(std::string_view name, const char* entrySymbol);
  // Loads an object by its path (tests of objects not yet registered).
  ComponentStatus loadPath(const std::string& path, const char* entrySymbol);
  void* entry() const { return entry_; }

 private:
  void unload();
  void* handle_ = nullptr;
  void* entry_ = nullptr;
};

}  // namespace quorix::platform
